/*
 * Prepares a test job and standard with fixed commands, then loads a bitmap, flips it vertically
 * and sends its pixels by column before storing the picture. The setup and the final store go
 * straight to the instrument, while the columns pass through the interpreter, which turns their
 * hexadecimal text into binary. A failed send ends the run at once.
 */
#include "interpreter/image_self_test.h"

#include <cstdio>
#include <string>

#include "control/instrument.h"
#include "interpreter/command_interpreter.h"
#include "interpreter/gdiplus_session.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr unsigned kTestTimeoutMs = 3000;

// Order matters: the clears come before the new job and standard, and the step's IMAGENAME must
// match the name in the last command, which precedes the column data.
const char* const kSetupCommands[] = {
    "JOB CLEAR JOB ALL",
    "JOB CLEAR IMAGE ALL",
    "PROJECT CLEAR ALL",
    "JOB NEW TestJob",
    "JOB SET HEADER 1 0 0",
    "JOB SET STEP 0 OTHER 3 1 0 0 0 1 1 0",
    "JOB SET STEP 0 TITLE Help",
    "JOB SET STEP 0 IMAGENAME image3",
    "JOB SET STEP 0 STORE",
    "JOB STORE",
    "STANDARD CLEAR ALL",
    "STANDARD NEW TestStandard",
    "STANDARD STORE",
    "JOB SET IMAGE NAME image3",
};

bool Send(const char* command) {
    std::string reply;
    return g_instrument.RunCommand(command, reply, kTestTimeoutMs) == 0;
}

// Each column as one binary line, last column first; the first line also carries
// the picture's size. An empty reply of a nested call fails the test.
bool SendColumns(GpBitmap* bitmap, unsigned short width, unsigned short height) {
    char text[64];
    for (int x = 0; x < width; ++x) {
        // Pixel column 0 of a 320-wide picture goes out as 319. Its line also carries the size,
        // low byte first: 320 by 240 becomes 4001F000.
        const int column = width - 1 - x;
        if (x == 0)
            snprintf(text, sizeof text, "JOB SET IMAGE DATA %d ! |%02X%02X%02X%02X", column, width & 0xFF,
                     width >> 8, height & 0xFF, height >> 8);
        else
            snprintf(text, sizeof text, "JOB SET IMAGE DATA %d |", column);
        std::string line = text;
        line.reserve(line.size() + static_cast<std::size_t>(height) * 6);
        for (int y = 0; y < height; ++y) {
            ARGB argb = 0;
            GdipBitmapGetPixel(bitmap, x, y, &argb);
            snprintf(text, sizeof text, "%02X%02X%02X", static_cast<unsigned>(argb >> 16) & 0xFF,
                     static_cast<unsigned>(argb >> 8) & 0xFF, static_cast<unsigned>(argb) & 0xFF);
            line += text;
        }
        // "job" is no keyword, so the line is passed through. A success without payload returns
        // "<00>", which leaves the empty text to mean failure.
        const char* reply = ExecuteCommandLine(line.c_str());
        if (!reply || !*reply) return false;
    }
    return true;
}

}  // namespace

bool RunImageSelfTest() {
    for (const char* command : kSetupCommands)
        if (!Send(command)) return false;
    {
        // Declared before the bitmap so that it is destroyed after it: the image must be disposed
        // before GDI+ shuts down.
        GdiplusSession session;
        GdiplusBitmap bitmap;
        // A missing picture sends no column; the job's picture is then stored empty.
        if (session.Status() == Ok && GdipCreateBitmapFromFile(L"image3.bmp", bitmap.Out()) == Ok &&
            GdipImageRotateFlip(bitmap.Get(), RotateNoneFlipY) == Ok) {
            UINT width = 0, height = 0;
            GdipGetImageWidth(bitmap.Get(), &width);
            GdipGetImageHeight(bitmap.Get(), &height);
            if (!SendColumns(bitmap.Get(), static_cast<unsigned short>(width), static_cast<unsigned short>(height)))
                return false;
        }
    }
    return Send("JOB STORE IMAGE");
}
