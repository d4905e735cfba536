/*
 * Fetches the instrument's display block by block and saves it as a PNG file. The reply to the
 * first command gives a block count, then one numbered command per block feeds a ScreenImage,
 * whose turned picture goes through GDI+ to disk. The first step that fails ends the capture with
 * its error code, and GDI+ is not started until the last block has been stored.
 */
#include "interpreter/screen_capture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/log.h"
#include "base/text_util_ansi.h"
#include "control/instrument.h"
#include "interpreter/gdiplus_session.h"
#include "interpreter/screen_image.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr unsigned kCaptureTimeoutMs = 3000;

int RecordImageFailure(const char* step, int status) {
    char text[160];
    snprintf(text, sizeof text, errtext::kImageSave, step, status);
    LogError(err::kImageSave, text);
    return err::kImageSave;
}

// The picture through GDI+ to a PNG file. Each failure is recorded and returned, so
// the host never reads "<00>" for a file that was not written.
int SavePng(const std::vector<unsigned char>& picture, const std::string& fileName) {
    // Declared before the bitmap, so it is destroyed after it: GDI+ objects have to be released
    // before GDI+ shuts down.
    GdiplusSession session;
    if (session.Status() != Ok) return RecordImageFailure("GdiplusStartup", session.Status());
    GdiplusBitmap bitmap;
    // GDI+ reads the pixels in place; `picture` outlives the bitmap.
    Status status = GdipCreateBitmapFromScan0(ScreenImage::kRotatedWidth, ScreenImage::kRotatedHeight,
                                              ScreenImage::kRotatedStride, PixelFormat24bppRGB,
                                              const_cast<BYTE*>(picture.data()), bitmap.Out());
    if (status != Ok) return RecordImageFailure("GdipCreateBitmapFromScan0", status);
    CLSID png;
    // A negative result is not a GDI+ status, so NotImplemented supplies the number that the
    // message needs.
    if (GetEncoderClsid(L"image/png", &png) < 0) return RecordImageFailure("no PNG encoder", NotImplemented);
    const std::wstring wide = WidenAnsi(fileName);
    status = GdipSaveImageToFile(bitmap.Get(), wide.c_str(), &png, nullptr);
    if (status != Ok) return RecordImageFailure("GdipSaveImageToFile", status);
    return 0;
}

}  // namespace

int CaptureScreen(const std::string& line, const std::string& fileName) {
    ScreenImage image;
    LogLine(line.c_str());
    LogLine(fileName.c_str());
    const std::string name = fileName.empty() ? "image.png" : fileName;

    std::string reply;
    if (g_instrument.RunCommand("screen capture", reply, kCaptureTimeoutMs) != 0) return LastErrorCode();
    int blocks = 0;
    if (!ParseScreenBlockCount(reply, blocks)) {
        LogError(err::kInvalidReply, errtext::kNoBlockCount);
        return err::kInvalidReply;
    }
    // AddBlock appends at the running position, so the blocks must be requested in rising order. A
    // count of 0 skips the loop and saves the picture as constructed, all black.
    for (int i = 0; i < blocks; ++i) {
        char command[48];
        snprintf(command, sizeof command, "screen capture %d", i);
        if (g_instrument.RunCommand(command, reply, kCaptureTimeoutMs) != 0) return LastErrorCode();
        if (!image.AddBlock(reply)) {
            LogError(err::kNoBinaryData, errtext::kNoBinaryData);
            return err::kNoBinaryData;
        }
    }
    return SavePng(image.Rotated(), name);
}
