#include "link/transaction.h"

#include <windows.h>

#include <cstring>

#include "base/error_codes.h"
#include "base/log.h"
#include "base/log_format.h"
#include "base/module_state.h"

// The first group paces the polls: 100 ms before each later poll, a time-out of at least 3000 ms
// from the second poll on, and a budget that shrinks by the measured exchange time.
const LinkConstants kBluetoothLink = {{100, 3000, false},
                                      bcp::LengthRule::kExact,
                                      errtext::kBluetoothPacketLength,
                                      errtext::kBluetoothInvalidBcp,
                                      true,
                                      false};
const LinkConstants kUsbwLink = {{100, 5000, true},
                                 bcp::LengthRule::kAtLeast,
                                 errtext::kUsbwPacketLength,
                                 errtext::kUsbwInvalidBcp,
                                 false,
                                 false};
const LinkConstants kUsbqLink = {{250, 3000, false},
                                 bcp::LengthRule::kExact,
                                 errtext::kUsbqPacketLength,
                                 errtext::kUsbqInvalidBcp,
                                 true,
                                 true};

namespace {

long long CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int MsBetween(long long start, long long end, long long frequency) {
    // Multiplying before dividing keeps the part below a second: 25,000 ticks at 10 MHz give 2 ms,
    // where dividing first would give 0. Fractions are cut off.
    return static_cast<int>((end - start) * 1000 / frequency);
}

}  // namespace

bool ResolveLength(const char* data, int length, std::size_t& size) {
    if (length < 0) return false;
    // Data that holds zero bytes needs an explicit length, because length 0 measures only up to
    // the first zero. A null pointer with length 0 counts as empty, and size is left unset when
    // the function returns false.
    size = length != 0 ? static_cast<std::size_t>(length) : data != nullptr ? std::strlen(data) : 0;
    return true;
}

bool SendArgumentsValid(CTransport& link, const char* data, int length) {
    if (length < 0 || (length > 0 && data == nullptr)) {
        link.SetError(err::kPacketLength, errtext::kSendLength);
        return false;
    }
    return true;
}

bool PayloadFits(const LinkConstants& k, std::size_t size) {
    // Taking the overhead off the buffer size, not adding it to the payload size, means a huge
    // size cannot wrap around and pass.
    return !k.fixedSendBuffer || size <= kSendBufferSize - bcp::kOverhead;
}

int SendFramedPacket(CTransport& link, const LinkConstants& k, const char* payload, int length) {
    std::size_t size = 0;
    if (!ResolveLength(payload, length, size)) {
        link.SetError(err::kPacketLength, errtext::kSendLength);
        return 0;
    }
    // Recorded before the size check, so a payload refused as too long is still the log's command
    // text.
    if (k.recordsSentPayload) SetLastCommandText(std::string(payload != nullptr ? payload : "", size));
    if (!PayloadFits(k, size)) {
        link.SetError(err::kPacketLength, errtext::kSendPayloadTooLong);
        return 0;
    }
    const std::string packet = bcp::BuildPacket(payload, size);
    return link.Send(packet.data(), static_cast<int>(packet.size()));
}

void LogOpenSucceeded(const Stopwatch& opening) {
    if (DebugLevel() == 0) return;
    SetElapsedMs(static_cast<int>(opening.ElapsedMs()));
    SetLastReplyText("SUCCESS");
    LogTransaction();
}

int ReceivePacket(CTransport& link, const LinkConstants& k, std::string& payload, unsigned timeoutMs) {
    // Cleared first and set again only after a good frame, so a failed receive does not leave the
    // previous reply as the last one.
    ClearLastReplyText();
    std::string received;
    if (!link.Receive(received, timeoutMs)) return 0;
    switch (bcp::UnwrapPacket(received, k.lengthRule, payload)) {
    case bcp::FrameResult::kTooShort:
        link.SetError(err::kPacketLength, k.lengthText);
        return 0;
    case bcp::FrameResult::kInvalid:
        link.SetError(err::kInvalidBcp, k.frameText);
        return 0;
    case bcp::FrameResult::kOk:
        break;
    }
    SetLastReplyText(payload);
    return 1;
}

int RunTransaction(CTransport& link, const LinkConstants& k, int packetMode, const char* command,
                   std::string& reply, unsigned timeoutMs, int length) {
    link.SetTransactUnsent(false);
    std::size_t size = 0;
    if (!ResolveLength(command, length, size)) {
        link.SetTransactUnsent(true);
        link.SetError(err::kPacketLength, errtext::kSendLength);
        return 0;
    }
    // Refused here, before anything goes out, so the caller can tell a command the
    // link cannot frame from a link that failed.
    if (packetMode && !PayloadFits(k, size)) {
        link.SetTransactUnsent(true);
        link.SetError(err::kPacketLength, errtext::kSendPayloadTooLong);
        return 0;
    }
    const std::string commandText(command != nullptr ? command : "", size);

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    long long start = CounterNow();
    SetTimeoutMs(static_cast<int>(timeoutMs));

    auto send = [&](const std::string& text) {
        const int n = static_cast<int>(text.size());
        return packetMode ? link.SendPacket(text.data(), n) : link.Send(text.data(), n);
    };
    auto receiveOnce = [&](unsigned ms) { return packetMode ? link.RecvPacket(reply, ms) : link.Receive(reply, ms); };
    // A packet whose echo word is not the first word of what was sent answers an
    // earlier command (it came after that command timed out, or came twice): drop it
    // and read on within the same time-out, so one stray reply never shifts every
    // later one. Raw mode has no grammar to check, and an empty reply is judged below.
    auto receive = [&](const std::string& sent, unsigned ms) {
        const ULONGLONG started = GetTickCount64();
        unsigned left = ms;
        for (;;) {
            if (!receiveOnce(left)) return 0;
            if (!packetMode || reply.empty() || ReplyAnswersCommand(sent, reply)) return 1;
            const std::string echoed = LoggableReply(sent, reply.substr(0, reply.find('|')));
            LogLine(("Discarded reply to another command: " + echoed).c_str());
            const ULONGLONG spent = GetTickCount64() - started;
            if (spent >= ms) {
                link.SetError(err::kRecvTimeout, errtext::kRecvTimeout);
                return 0;
            }
            left = static_cast<unsigned>(ms - spent);
        }
    };

    if (!send(commandText)) return 0;
    if (!receive(commandText, timeoutMs)) return 0;
    if (reply.empty()) {
        // The caller reads the link's code after a failed exchange; an empty reply
        // must not leave a code that reads as the instrument's success.
        link.SetError(err::kPacketLength, errtext::kTransactEmptyReply);
        return 0;
    }

    BusyReply busy;
    if (packetMode && ReadBusyReply(reply, busy) && busy.status == kBusyStatus) {
        SetLastCommandText(commandText);
        int exchangeMs = MsBetween(start, CounterNow(), frequency.QuadPart);
        // The echo word is kept whole, whatever its length.
        const std::string poll = busy.word + " DONE?";
        PollSchedule schedule(k.poll, busy.waitMs, busy.totalMs);
        unsigned status = kBusyStatus;
        while (status == kBusyStatus) {
            if (DebugLevel() != 0) {
                SetLastReplyText(reply);
                SetElapsedMs(exchangeMs);
                LogTransaction();
            }
            // However long the instrument asks to wait, a disconnect ends the wait.
            if (!link.PauseUnlessCancelled(schedule.WaitMs())) {
                link.SetError(err::kSendNotConnected, errtext::kTransactCancelled);
                return 0;
            }
            SetLastCommandText(poll);
            SetTimeoutMs(static_cast<int>(schedule.TimeoutMs()));
            start = CounterNow();
            if (!send(poll)) return 0;
            ClearLastReplyText();
            if (!receive(poll, schedule.TimeoutMs())) return 0;
            exchangeMs = MsBetween(start, CounterNow(), frequency.QuadPart);
            schedule.AfterPoll(exchangeMs);
            if (!ReadPollStatus(reply, status)) status = kBusyStatus;
        }
    }
    SetElapsedMs(MsBetween(start, CounterNow(), frequency.QuadPart));
    return 1;
}
