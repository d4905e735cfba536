#include "interpreter/gdiplus_session.h"

#include <cwchar>
#include <memory>
#include <new>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

GdiplusSession::GdiplusSession() {
    GdiplusStartupInput input;
    status_ = GdiplusStartup(&token_, &input, nullptr);
}

GdiplusSession::~GdiplusSession() {
    if (status_ == Ok) GdiplusShutdown(token_);
}

GdiplusBitmap::~GdiplusBitmap() {
    if (bitmap_) GdipDisposeImage(bitmap_);
}

int GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid) {
    UINT count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || size == 0 || count == 0) return -1;
    // The list is followed by the texts its entries point to, so it is read as bytes
    // of the size GDI+ gave; no more entries than fit are walked.
    std::unique_ptr<unsigned char[]> list(new (std::nothrow) unsigned char[size]);
    if (!list) return -1;
    ImageCodecInfo* codecs = reinterpret_cast<ImageCodecInfo*>(list.get());
    if (GdipGetImageEncoders(count, size, codecs) != Ok) return -1;
    const UINT fit = static_cast<UINT>(size / sizeof(ImageCodecInfo));
    for (UINT i = 0; i < count && i < fit; ++i) {
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, mimeType) == 0) {
            *clsid = codecs[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}
