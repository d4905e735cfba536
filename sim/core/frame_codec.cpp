/*
 * Wraps payloads in length-prefixed frames and turns a byte stream back into payloads. Feed
 * appends to one buffer, and Parse moves finished payloads from it to a queue that Next empties in
 * arrival order. Bytes of an incomplete frame stay buffered, so the way the stream was cut up does
 * not affect the result.
 */
#include "sim/core/frame_codec.h"

namespace sim {

std::string EncodeFrameRaw(const std::string& payload, unsigned char first, std::uint32_t lengthField,
                           unsigned char last) {
    std::string frame;
    frame.reserve(payload.size() + kFrameOverhead);
    frame += static_cast<char>(first);
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((lengthField >> shift) & 0xFF);
    frame += payload;
    frame += static_cast<char>(last);
    return frame;
}

std::string EncodeFrame(const std::string& payload) {
    return EncodeFrameRaw(payload, kFrameStart, static_cast<std::uint32_t>(payload.size()));
}

void FrameReader::Feed(const char* data, std::size_t size) {
    buffer_.append(data, size);
    Parse();
}

bool FrameReader::Next(std::string& payload) {
    if (ready_.empty()) return false;
    payload = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

void FrameReader::Reset() {
    buffer_.clear();
    ready_.clear();
}

void FrameReader::Parse() {
    std::size_t pos = 0;
    for (;;) {
        std::size_t start = buffer_.find(static_cast<char>(kFrameStart), pos);
        if (start == std::string::npos) {
            skipped_ += buffer_.size() - pos;
            pos = buffer_.size();
            break;
        }
        skipped_ += start - pos;
        pos = start;
        if (buffer_.size() - pos < 5) break;
        std::uint32_t length = 0;
        for (int i = 1; i <= 4; ++i) length = (length << 8) | static_cast<unsigned char>(buffer_[pos + i]);
        if (length > maxPayload_) {
            // No sane frame is this long: the 0x7E was a stray byte.
            ++skipped_;
            // Gives up one byte only, so a real frame right behind is still found. In 7E 7E 00 00
            // 00 01 41 7F the first length reads 0x7E000000, above the default limit, and the
            // second start gives the payload 41.
            ++pos;
            continue;
        }
        // pos still marks the start byte, so the next Feed reads this header again.
        if (buffer_.size() - pos < length + kFrameOverhead) break;
        ready_.push_back(buffer_.substr(pos + 5, length));
        if (static_cast<unsigned char>(buffer_[pos + 5 + length]) != kFrameEnd) ++badTrailers_;
        pos += length + kFrameOverhead;
    }
    buffer_.erase(0, pos);
}

}  // namespace sim
