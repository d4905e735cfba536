/*
 * Builds the framed packets the links exchange and takes received ones apart. Both builders write
 * the header through one helper, then place the payload and the end byte behind it; the two
 * receiving functions read the length back through LengthField. A receive loop feeds its bytes to
 * AccumulateFrame to learn how much to ask for next, and UnwrapPacket judges the collected bytes
 * afterwards. No state is kept between calls.
 */
#include "link/bcp_frame.h"

#include <climits>
#include <cstring>

namespace bcp {

namespace {

// A length of 300 (0x12C) gives the length bytes 00 00 01 2C.
void PutHeader(char* out, std::size_t length) {
    const std::uint32_t n = static_cast<std::uint32_t>(length);
    out[0] = static_cast<char>(kStartByte);
    out[1] = static_cast<char>((n >> 24) & 0xFF);
    out[2] = static_cast<char>((n >> 16) & 0xFF);
    out[3] = static_cast<char>((n >> 8) & 0xFF);
    out[4] = static_cast<char>(n & 0xFF);
}

}  // namespace

std::string BuildPacket(const char* payload, std::size_t length) {
    std::string packet(length + kOverhead, '\0');
    PutHeader(&packet[0], length);
    if (length != 0) std::memcpy(&packet[kHeaderSize], payload, length);
    packet[kHeaderSize + length] = static_cast<char>(kEndByte);
    return packet;
}

std::size_t BuildPacketInto(char* buffer, std::size_t capacity, const char* payload, std::size_t length) {
    // Testing the capacity first keeps the subtraction from wrapping below zero. A buffer of 10
    // takes a payload of up to 4.
    if (capacity < kOverhead || length > capacity - kOverhead) return 0;
    PutHeader(buffer, length);
    if (length != 0) std::memcpy(buffer + kHeaderSize, payload, length);
    buffer[kHeaderSize + length] = static_cast<char>(kEndByte);
    return length + kOverhead;
}

std::uint32_t LengthField(const char* header) {
    // Read as plain char, a byte of 0x80 or more could be sign-extended into the higher bits.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(header);
    return (std::uint32_t{p[1]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 8) |
           std::uint32_t{p[4]};
}

FrameResult UnwrapPacket(const std::string& received, LengthRule rule, std::string& payload) {
    if (received.size() < kOverhead) return FrameResult::kTooShort;
    if (static_cast<unsigned char>(received[0]) != kStartByte) return FrameResult::kInvalid;
    const unsigned long long n = LengthField(received.data());
    // Cannot wrap after the size check above. With 11 bytes received the room is 5: a length of 3
    // passes kAtLeast and fails kExact.
    const unsigned long long room = received.size() - kOverhead;
    const bool fits = rule == LengthRule::kExact ? n == room : n <= room;
    // The closing byte is not checked: firmware that closes its frames with another
    // byte must still be understood. What a short length field leaves behind is
    // dropped before the next command, and a reply whose echo is not its command's is
    // never taken for that command's reply.
    if (!fits) return FrameResult::kInvalid;
    payload.assign(received, kHeaderSize, static_cast<std::size_t>(n));
    return FrameResult::kOk;
}

}  // namespace bcp

int AccumulateFrame(std::string& text, const char* bytes, int count) {
    if (count > 0) text.append(bytes, static_cast<std::size_t>(count));
    long long missing;
    if (text.size() < bcp::kHeaderSize) {
        missing = static_cast<long long>(bcp::kHeaderSize) - static_cast<long long>(text.size());
    } else {
        // For a payload of 10 with just the header held, this is 10 + 6 - 5 = 11.
        missing = static_cast<long long>(bcp::LengthField(text.data())) + static_cast<long long>(bcp::kOverhead) -
                  static_cast<long long>(text.size());
    }
    if (missing > INT_MAX) return INT_MAX;
    if (missing < INT_MIN) return INT_MIN;
    return static_cast<int>(missing);
}
