// The instrument's side of the packet frame: 0x7E, the payload length as four bytes
// most significant first, the payload, 0x7F. No checksum and no escaping, so payloads
// may hold 0x7E, 0x7F and zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace sim {

constexpr unsigned char kFrameStart = 0x7E;
constexpr unsigned char kFrameEnd = 0x7F;
constexpr std::size_t kFrameOverhead = 6;

// One whole frame around the payload.
std::string EncodeFrame(const std::string& payload);

// The same with a chosen first byte, length field and last byte, for broken frames.
std::string EncodeFrameRaw(const std::string& payload, unsigned char first, std::uint32_t lengthField,
                           unsigned char last = kFrameEnd);

// Reassembles payloads from bytes arriving in arbitrary chunks. Bytes before a 0x7E
// are skipped (the serial open writes "*"). The closing byte is consumed whatever it
// is, as the driver's receiver never checks it either; a length above the limit is
// taken for a stray 0x7E and skipped. Not thread-safe: one reader per stream.
class FrameReader {
public:
    explicit FrameReader(std::uint32_t maxPayload = 16u * 1024 * 1024) : maxPayload_(maxPayload) {}

    void Feed(const char* data, std::size_t size);
    void Feed(const std::string& data) { Feed(data.data(), data.size()); }

    // Takes the next whole payload; false when none is complete yet.
    bool Next(std::string& payload);

    std::size_t SkippedBytes() const { return skipped_; }
    std::size_t BadTrailers() const { return badTrailers_; }
    // Bytes of an unfinished frame (or stray bytes) held back.
    std::size_t Pending() const { return buffer_.size(); }
    void Reset();

private:
    void Parse();

    std::uint32_t maxPayload_;
    std::string buffer_;
    std::deque<std::string> ready_;
    std::size_t skipped_ = 0;
    std::size_t badTrailers_ = 0;
};

}  // namespace sim
