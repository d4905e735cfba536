// The instrument's display as "screenpng" collects it: numbered blocks of raw pixels,
// stored one after the other into one 240 x 320 picture, then turned a quarter turn
// anticlockwise into the 320 x 240 picture that is saved.
//
// No Windows header here: the native build tests and fuzzes this file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ScreenImage {
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;
    static constexpr int kStride = kWidth * 3;
    static constexpr std::size_t kBytes = static_cast<std::size_t>(kStride) * kHeight;  // 230,400
    // The saved picture: the display's height becomes its width.
    static constexpr int kRotatedWidth = kHeight;
    static constexpr int kRotatedHeight = kWidth;
    static constexpr int kRotatedStride = kRotatedWidth * 3;

    ScreenImage() : pixels_(kBytes, 0) {}

    // The pixels (red, green, blue) after the first "|" of one block's reply, stored
    // as (blue, green, red) from where the last block ended. A trailing part pixel is
    // dropped; pixels beyond the end of the picture are dropped. False without "|".
    bool AddBlock(const std::string& reply);

    // Display rows top to bottom, 720 bytes each, blue-green-red.
    const std::vector<unsigned char>& Pixels() const { return pixels_; }
    // The picture turned by 270 degrees clockwise: display pixel (x, y) lands at
    // (y, 239 - x) of a 320 x 240 picture, rows of 960 bytes, blue-green-red.
    std::vector<unsigned char> Rotated() const;

private:
    std::vector<unsigned char> pixels_;
    std::size_t position_ = 0;
};

// The block count of the reply to "screen capture": the third number after the echo
// word and the status. False when a number is missing or does not fit an int, or the
// count is outside 0 to the pixels of a picture (a block carries at least one pixel,
// so more could never be stored).
bool ParseScreenBlockCount(const std::string& reply, int& count);
