// The packet frame every link speaks, in both directions: 0x7E, the payload length
// as four bytes most significant first, the payload, 0x7F. There is no checksum and
// no escaping, so the payload may hold 0x7E, 0x7F and zero bytes.
//
// No Windows header here: the native build tests this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bcp {

constexpr unsigned char kStartByte = 0x7E;
constexpr unsigned char kEndByte = 0x7F;
constexpr std::size_t kHeaderSize = 5;  // start byte and length field
constexpr std::size_t kOverhead = 6;    // header and end byte

// One whole packet around the payload.
std::string BuildPacket(const char* payload, std::size_t length);

// Writes one packet into a caller's fixed buffer. Returns the packet's size, or 0
// when it does not fit (nothing is written then).
std::size_t BuildPacketInto(char* buffer, std::size_t capacity, const char* payload, std::size_t length);

// The length field of a header whose first kHeaderSize bytes are present.
std::uint32_t LengthField(const char* header);

// How the received length must agree with the length field.
enum class LengthRule {
    kExact,   // received = N + 6: one packet and nothing more
    kAtLeast  // received >= N + 6: bytes after the packet are dropped
};

enum class FrameResult {
    kOk,
    kTooShort,  // fewer than 6 bytes
    kInvalid    // wrong start byte, or the length does not agree by the rule
};

// Checks one received packet's start byte and length and, when they are good,
// replaces payload with its N payload bytes, whatever byte follows them. On failure
// payload is untouched.
FrameResult UnwrapPacket(const std::string& received, LengthRule rule, std::string& payload);

}  // namespace bcp

// Appends count bytes to text and returns how many are still missing for one whole
// packet: first for the 5 header bytes, then for the N + 6 of the packet. Negative
// when text holds more than one packet. Clamped to the int range for huge lengths.
int AccumulateFrame(std::string& text, const char* bytes, int count);
