// Assembling the display's blocks into the picture and turning it for saving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/screen_image.h"

namespace {

// A block is a text header up to the bar, then raw pixels of three bytes, red first.
std::string Block(const std::string& pixels) { return "screen 0x0 |" + pixels; }

// The blue-green-red bytes at (x, y) of a picture of the given stride.
std::string At(const std::vector<unsigned char>& picture, int stride, int x, int y) {
    // Rows lie one stride apart and a pixel takes three bytes; the caller passes the stride
    // because the upright and the turned picture have different ones.
    const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
    return std::string(picture.begin() + at, picture.begin() + at + 3);
}

TEST(ScreenImage, BlocksFollowOneAnotherAsBlueGreenRed) {
    ScreenImage image;
    ASSERT_TRUE(image.AddBlock(Block(std::string("\x01\x02\x03\x04\x05", 5))));  // a part pixel is dropped
    // Starts at pixel 1: the bytes 04 05 left over from the block before are not joined with
    // these.
    ASSERT_TRUE(image.AddBlock(Block(std::string("\x00\x10\x20", 3))));
    // An empty block is accepted and does not move the position, so the next one fills pixel 2.
    ASSERT_TRUE(image.AddBlock(Block("")));
    ASSERT_TRUE(image.AddBlock(std::string("x 0x0 a|b|\x07\x08\x09", 13)));  // only the first "|" counts
    const std::vector<unsigned char>& pixels = image.Pixels();
    EXPECT_EQ(At(pixels, ScreenImage::kStride, 0, 0), "\x03\x02\x01");
    EXPECT_EQ(At(pixels, ScreenImage::kStride, 1, 0), std::string("\x20\x10\x00", 3));
    // After the first bar come "b", "|" and 07, that is 62 7C 07, stored in reverse order. The
    // remaining 08 09 make no whole pixel.
    EXPECT_EQ(At(pixels, ScreenImage::kStride, 2, 0), "\x07\x7C\x62");
    // Pixels that no block has reached are black.
    EXPECT_EQ(At(pixels, ScreenImage::kStride, 3, 0), std::string(3, '\0'));
    EXPECT_FALSE(image.AddBlock("screen 0x0 no pixels"));
}

TEST(ScreenImage, DataBeyondThePictureIsDropped) {
    ScreenImage image;
    std::string all;
    for (std::size_t i = 0; i < ScreenImage::kBytes / 3; ++i) all += "\x0A\x0B\x0C";
    // The pixels fill the picture to its last byte, so the four extra bytes have no room. Surplus
    // data still counts as success, here and in the block after it.
    ASSERT_TRUE(image.AddBlock(Block(all + "\xFF\xFF\xFF\xFF")));
    ASSERT_TRUE(image.AddBlock(Block("\xEE\xEE\xEE")));
    ASSERT_EQ(image.Pixels().size(), ScreenImage::kBytes);
    EXPECT_EQ(At(image.Pixels(), ScreenImage::kStride, 239, 319), "\x0C\x0B\x0A");
}

TEST(ScreenImage, RotatedAQuarterTurnAnticlockwise) {
    ScreenImage image;
    std::string pixels;
    for (int y = 0; y < ScreenImage::kHeight; ++y)
        for (int x = 0; x < ScreenImage::kWidth; ++x) {
            // Each pixel carries its own position: x in red, the low byte of y in green and the
            // high byte in blue, since y goes up to 319 and does not fit in one byte.
            pixels += static_cast<char>(x);
            pixels += static_cast<char>(y & 0xFF);
            pixels += static_cast<char>(y >> 8);
        }
    ASSERT_TRUE(image.AddBlock(Block(pixels)));
    const std::vector<unsigned char> rotated = image.Rotated();
    ASSERT_EQ(rotated.size(), ScreenImage::kBytes);
    const int stride = ScreenImage::kRotatedStride;
    // The display's top-right corner is the saved picture's top-left, its top-left
    // the bottom-left, its bottom-right the top-right.
    auto expect = [](int x, int y) {
        // The stored order is blue, green, red, so the high byte of y comes first.
        return std::string{static_cast<char>(y >> 8), static_cast<char>(y & 0xFF), static_cast<char>(x)};
    };
    EXPECT_EQ(At(rotated, stride, 0, 0), expect(239, 0));
    EXPECT_EQ(At(rotated, stride, 0, 239), expect(0, 0));
    EXPECT_EQ(At(rotated, stride, 319, 0), expect(239, 319));
    EXPECT_EQ(At(rotated, stride, 319, 239), expect(0, 319));
    // The point (x, y) of the turned picture comes from (239 - y, x) on the display: (100, 40)
    // from (199, 100).
    EXPECT_EQ(At(rotated, stride, 100, 40), expect(199, 100));
}

TEST(ScreenImage, BlockCountOfTheCaptureReply) {
    struct Case {
        const char* reply;
        bool ok;
        int count;
    } cases[] = {
        {"screen 0x0 240 320 12", true, 12}, {"screen 0x0 240 320 0", true, 0},
        {"screen 0x0 240 320", false, 0},    {"screen 0x0", false, 0},
        {"screen 0x0 240 320 -1", false, 0}, {"screen 0x0 240 320 76801", false, 0},
        {"screen 0x0 240 320 76800", true, 76800}, {"screen 0x0 240 320 99999999999999", false, 0},
        // Each number is read whole, however many digits it has.
        {"screen 0x0 240 320 0000000030", true, 30}, {"screen 0x0 0000000240 320 30", true, 30},
        {"screen 0x0 240 0000000000320 30", true, 30},
        // A number that does not fit an int is refused wherever it stands.
        {"screen 0x0 2147483648 320 30", false, 0}, {"screen 0x0 240 -2147483649 30", false, 0},
        {"screen 0x0 -2147483648 2147483647 30", true, 30},
    };
    for (const Case& c : cases) {
        int count = -7;
        EXPECT_EQ(ParseScreenBlockCount(c.reply, count), c.ok) << c.reply;
        if (c.ok) {
            EXPECT_EQ(count, c.count) << c.reply;
        }
    }
}

}  // namespace
