#include "interpreter/screen_image.h"

#include <cstdio>

#include "base/decimal_number.h"

bool ScreenImage::AddBlock(const std::string& reply) {
    const std::size_t bar = reply.find('|');
    if (bar == std::string::npos) return false;
    // A "|" at the very end leaves 0 bytes: nothing is stored and the block still counts as good.
    const std::size_t bytes = reply.size() - bar - 1;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(reply.data()) + bar + 1;
    for (std::size_t i = 0; i + 3 <= bytes && position_ + 3 <= kBytes; i += 3, position_ += 3) {
        pixels_[position_] = in[i + 2];
        pixels_[position_ + 1] = in[i + 1];
        pixels_[position_ + 2] = in[i];
    }
    return true;
}

std::vector<unsigned char> ScreenImage::Rotated() const {
    std::vector<unsigned char> out(kBytes);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t from = static_cast<std::size_t>(y) * kStride + static_cast<std::size_t>(x) * 3;
            // Display pixel (0, 0) goes to row 239, byte 229,440; pixel (239, 319) goes to row 0,
            // byte 957.
            const std::size_t to =
                static_cast<std::size_t>(kWidth - 1 - x) * kRotatedStride + static_cast<std::size_t>(y) * 3;
            out[to] = pixels_[from];
            out[to + 1] = pixels_[from + 1];
            out[to + 2] = pixels_[from + 2];
        }
    }
    return out;
}

bool ParseScreenBlockCount(const std::string& reply, int& count) {
    // Past the echo word and the status; then each number is read whole, since a
    // field width would split a longer number into two.
    int at = -1;
    std::sscanf(reply.c_str(), "%*s %*s%n", &at);
    if (at < 0) return false;
    size_t pos = static_cast<size_t>(at);
    int first = 0, second = 0, blocks = 0;
    if (!ScanDecimalIntInRange(reply, pos, first) || !ScanDecimalIntInRange(reply, pos, second) ||
        !ScanDecimalIntInRange(reply, pos, blocks))
        return false;
    if (blocks < 0 || blocks > ScreenImage::kWidth * ScreenImage::kHeight) return false;
    count = blocks;
    return true;
}
