// What the three links share above their raw Send and Receive: the frame check of
// RecvPacket and the transaction with its busy polling, written once and run with
// each link's constants.
#pragma once

#include <cstddef>
#include <string>

#include "base/deadline.h"
#include "link/bcp_frame.h"
#include "link/busy_poll.h"
#include "link/transport.h"

struct LinkConstants {
    PollConstants poll;
    bcp::LengthRule lengthRule;  // how the received length must agree with N
    const char* lengthText;      // recorded with 20486: fewer than 6 bytes
    const char* frameText;       // recorded with 20487: bad start byte or length
    bool fixedSendBuffer;        // SendPacket refuses what kSendBufferSize cannot hold
    bool recordsSentPayload;     // SendPacket keeps the payload as the log's command text
};

extern const LinkConstants kBluetoothLink;
extern const LinkConstants kUsbwLink;
extern const LinkConstants kUsbqLink;

// Payloads and raw writes above this do not fit the fixed send buffers of the
// serial/Bluetooth and kernel-driver links.
constexpr std::size_t kSendBufferSize = 32000;

// The length a caller means: 0 is the text length up to the terminating zero.
// False for a negative length.
bool ResolveLength(const char* data, int length, std::size_t& size);

// Whether a payload of this size fits the link's frame.
bool PayloadFits(const LinkConstants& k, std::size_t size);

// The check at the top of each link's Send: false, with 20485 recorded on the link,
// for a negative length or a length without data.
bool SendArgumentsValid(CTransport& link, const char* data, int length);

// SendPacket of every link: the payload (length 0: its text length) in its frame,
// then the link's Send. Fails with 20485 for a negative length and, on a link with a
// fixed send buffer, for a payload that does not fit it with its frame.
int SendFramedPacket(CTransport& link, const LinkConstants& k, const char* payload, int length);

// The debug log's line after a link opened: its time since `opening` and "SUCCESS".
void LogOpenSucceeded(const Stopwatch& opening);

// Receive, then the frame check, then the payload alone (RecvPacket).
int ReceivePacket(CTransport& link, const LinkConstants& k, std::string& payload, unsigned timeoutMs);

// One command and its reply, polling while the instrument answers busy (Transact
// without the Bluetooth busy flag, which its link holds around this).
int RunTransaction(CTransport& link, const LinkConstants& k, int packetMode, const char* command,
                   std::string& reply, unsigned timeoutMs, int length);
