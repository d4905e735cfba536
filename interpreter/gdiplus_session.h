// GDI+ for the screen capture and the image self-test: one started session per use,
// and the bitmaps they make, each released on every path.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>

// GdiplusStartup version 1, no debug callback, background thread and codecs allowed;
// shut down again when the session ends.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    Gdiplus::Status Status() const { return status_; }

private:
    ULONG_PTR token_ = 0;
    Gdiplus::Status status_;
};

// A GDI+ bitmap, disposed when it goes.
class GdiplusBitmap {
public:
    GdiplusBitmap() = default;
    ~GdiplusBitmap();
    GdiplusBitmap(const GdiplusBitmap&) = delete;
    GdiplusBitmap& operator=(const GdiplusBitmap&) = delete;
    Gdiplus::GpBitmap** Out() { return &bitmap_; }
    Gdiplus::GpBitmap* Get() const { return bitmap_; }

private:
    Gdiplus::GpBitmap* bitmap_ = nullptr;
};

// The position of the first image encoder whose MIME type equals `mimeType` (case
// counts), its identifier written to `clsid`; -1 when there is none or the list
// cannot be read, `clsid` then unchanged.
int GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid);
