// "screenpng" end to end: the simulator's display, served in numbered blocks, saved
// as a PNG file that is read back and compared pixel by pixel after the turn.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <cstdio>
#include <string>

#include "base/error_codes.h"
#include "base/module_state.h"
#include "tests/win/interpreter_fixture.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The display is 240 pixels wide and 320 rows high. The quarter turn makes each display row a
// column of the picture, so width and height change places.
constexpr int kSavedWidth = 320;
constexpr int kSavedHeight = 240;

// A PNG file as GDI+ decodes it.
class Picture {
public:
    // GDI+ has to be started before the bitmap is opened. If the file cannot be decoded, bitmap_
    // stays null, the sizes stay 0 and Loaded() is false, so tests check Loaded() before reading
    // pixels.
    explicit Picture(const std::string& path) {
        GdiplusStartupInput input;
        GdiplusStartup(&token_, &input, nullptr);
        const std::wstring wide(path.begin(), path.end());
        GdipCreateBitmapFromFile(wide.c_str(), &bitmap_);
        if (bitmap_) {
            GdipGetImageWidth(bitmap_, &width_);
            GdipGetImageHeight(bitmap_, &height_);
            // The raw format comes from the file's content, so another image type saved under a
            // .png name is noticed.
            GUID format{};
            GdipGetImageRawFormat(bitmap_, &format);
            png_ = IsEqualGUID(format, ImageFormatPNG) != 0;
        }
    }
    ~Picture() {
        // The image must be released while GDI+ is still running, so this comes before the
        // shutdown.
        if (bitmap_) GdipDisposeImage(bitmap_);
        GdiplusShutdown(token_);
    }
    bool Loaded() const { return bitmap_ != nullptr; }
    bool Png() const { return png_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    // Red, green, blue at (x, y).
    std::array<unsigned char, 3> At(int x, int y) const {
        // The colour is packed as alpha, red, green, blue from the top byte down, and each cast
        // keeps the lowest byte after the shift. 0xFF102030 gives {0x10, 0x20, 0x30}; alpha is
        // left out of the comparison.
        ARGB argb = 0;
        GdipBitmapGetPixel(bitmap_, x, y, &argb);
        return {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                static_cast<unsigned char>(argb)};
    }

private:
    ULONG_PTR token_ = 0;
    GpBitmap* bitmap_ = nullptr;
    UINT width_ = 0, height_ = 0;
    bool png_ = false;
};

// The display pixel that lands at (x, y) of the saved picture: the display's top-right
// corner is the picture's top-left.
std::array<unsigned char, 3> Expected(int x, int y) { return sim::DisplayPixel(static_cast<long>(x) * 240 + 239 - y); }

// The colour expected wherever no block delivered a pixel.
const std::array<unsigned char, 3> kBlack{0, 0, 0};

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ScreenCaptureTest : public InterpreterTest {
protected:
    void SetDisplay(int blocks, long pixels) {
        sim_.Modify([&](sim::InstrumentState& s) {
            s.display.blocks = blocks;
            s.display.pixels = pixels;
        });
    }
    // The plain command comes first and is followed by one request per block, counted from zero.
    // Two blocks give "screen capture", "screen capture 0", "screen capture 1"; zero blocks give
    // the first command alone.
    Commands CaptureCommands(int blocks) const {
        Commands commands{"screen capture"};
        for (int i = 0; i < blocks; ++i) commands.push_back("screen capture " + std::to_string(i));
        return commands;
    }
};

TEST_F(ScreenCaptureTest, TheDisplayIsSavedTurnedAQuarterTurn) {
    const std::string path = InFolder("screen.png");
    Check({{"screenpng " + path, "<00>", 0, CaptureCommands(8)}});
    Picture picture(path);
    ASSERT_TRUE(picture.Loaded());
    EXPECT_TRUE(picture.Png());
    ASSERT_EQ(picture.Width(), static_cast<UINT>(kSavedWidth));
    ASSERT_EQ(picture.Height(), static_cast<UINT>(kSavedHeight));
    // The corners tell a quarter turn from a mirrored or opposite one. Picture (0, 0) is display
    // pixel 239, the end of the first row, and (319, 239) is pixel 319 * 240 = 76560, the start of
    // the last row.
    const int corners[][2] = {{0, 0}, {kSavedWidth - 1, 0}, {0, kSavedHeight - 1}, {kSavedWidth - 1, kSavedHeight - 1}};
    for (const auto& at : corners) EXPECT_EQ(picture.At(at[0], at[1]), Expected(at[0], at[1])) << at[0] << "," << at[1];
    // Each block holds 40 display rows, which are 40 columns of the saved picture.
    for (int block = 0; block < 8; ++block) {
        // One point inside every block's columns, from (17, 5) to (297, 208), so blocks put in the
        // wrong order show up.
        const int x = block * 40 + 17, y = 5 + block * 29;
        EXPECT_EQ(picture.At(x, y), Expected(x, y)) << "block " << block;
    }
}

// The picture keeps its full size however few pixels arrive. With 24010 pixels, columns 0 to 99
// are filled and column 100 gets ten pixels. Display rows start at the bottom of a column, so
// these are y 230 to 239 and y 229 is still black.
TEST_F(ScreenCaptureTest, BlocksShortOfOrBeyondTheScreen) {
    struct Case {
        int blocks;
        long pixels;
    } cases[] = {
        {0, 0},
        {2, 240 * 100 + 10},
        // More pixels than the screen holds: the picture is cut at its end.
        {3, 240 * 320 + 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        SetDisplay(c.blocks, c.pixels);
        // The block count makes each file name different, so no case can read the picture of an
        // earlier one.
        const std::string path = InFolder("short" + std::to_string(c.blocks) + ".png");
        Check({{"screenpng " + path, "<00>", 0, CaptureCommands(c.blocks)}});
        Picture picture(path);
        ASSERT_TRUE(picture.Loaded());
        ASSERT_EQ(picture.Width(), static_cast<UINT>(kSavedWidth));
        for (int x : {0, 99, 100, 101, 319}) {
            for (int y : {0, 120, 229, 230, 239}) {
                // The display pixel's place in the order the blocks carried them.
                const long served = static_cast<long>(x) * 240 + 239 - y;
                // The second bound matters only for the last case, whose 78800 pixels are 2000
                // more than the 76800 of the screen.
                if (served < c.pixels && served < 240 * 320) EXPECT_EQ(picture.At(x, y), Expected(x, y)) << x << "," << y;
                else EXPECT_EQ(picture.At(x, y), kBlack) << x << "," << y;
            }
        }
    }
}

// An instrument that writes the reply's numbers with leading zeros: each is read whole,
// so the count is the one announced and no field takes the next one's place.
TEST_F(ScreenCaptureTest, CaptureReplyNumbersWithLeadingZeros) {
    const std::string replies[] = {"screen 0x0 240 320 0000000008", "screen 0x0 0000000240 320 8"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(replies[i]);
        sim_.Arm(sim::Fault::Matching("screen capture").Reply(replies[i]));
        const std::string path = InFolder("zeros" + std::to_string(i) + ".png");
        Check({{"screenpng " + path, "<00>", 0, CaptureCommands(8)}});
        Picture picture(path);
        ASSERT_TRUE(picture.Loaded());
        for (int x : {0, 160, 319})
            for (int y : {0, 239}) EXPECT_EQ(picture.At(x, y), Expected(x, y)) << x << "," << y;
    }
}

TEST_F(ScreenCaptureTest, FileNameTakenAsWritten) {
    const std::string savedLog = g_logPath;
    // The log goes into the test folder so that it can be read back, and the old path is restored
    // before any check.
    g_logPath = InFolder("spectro.log");
    // Without a name the picture goes to image.png. With two blanks the first ends the command and
    // the second belongs to the file name.
    Check({{"screenpng", "<00>", 0, std::nullopt}, {"SCREENPNG  spaced.png", "<00>", 0, std::nullopt}});
    g_logPath = savedLog;
    EXPECT_TRUE(FileExists(InFolder("image.png")));
    EXPECT_TRUE(FileExists(InFolder(" spaced.png")));
    // The line, then the name as written: empty, then with its leading blank.
    std::string log;
    // Binary mode keeps the \r\n that the searches below look for. If the log cannot be opened,
    // the text stays empty and the checks fail.
    if (FILE* file = std::fopen(InFolder("spectro.log").c_str(), "rb")) {
        char buffer[4096];
        log.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
        std::fclose(file);
    }
    EXPECT_NE(log.find(" - screenpng\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" - \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" - SCREENPNG  spaced.png\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" -  spaced.png\r\n"), std::string::npos) << log;
}

TEST_F(ScreenCaptureTest, FailuresWriteNoFileAndReplyNothing) {
    struct Case {
        const char* what;
        std::optional<sim::Fault> fault;
        std::string name;
        int code;
        const char* text;
    } cases[] = {
        {"capture refused", sim::Fault::Matching("screen capture").Status(0x2), "a.png", 2, nullptr},
        {"block refused", sim::Fault::Matching("screen capture 3").Status(0x2), "b.png", 2, nullptr},
        {"no block count", sim::Fault::Matching("screen capture").Reply("screen 0x0 240 320"), "c.png",
         err::kInvalidReply, "FAILED screenpng: Invalid screen capture reply"},
        {"a number beyond the int range", sim::Fault::Matching("screen capture").Reply("screen 0x0 2147483648 320 8"),
         "f.png", err::kInvalidReply, "FAILED screenpng: Invalid screen capture reply"},
        {"block without pixels", sim::Fault::Matching("screen capture 1").Reply("screen 0x0 none"), "d.png",
         err::kNoBinaryData, "No binary data"},
        {"file cannot be written", std::nullopt, "no\\such\\folder\\e.png", err::kImageSave,
         "FAILED screenpng: GdipSaveImageToFile (GDI+ status "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault) sim_.Arm(*c.fault);
        Check({{"screenpng " + c.name, "", c.code, std::nullopt}});
        if (c.text) {
            EXPECT_EQ(std::string(LastErrorText()).rfind(c.text, 0), 0u) << LastErrorText();
        }
        EXPECT_FALSE(FileExists(InFolder(c.name)));
        sim_.ClearFaults();
    }
}

}  // namespace
