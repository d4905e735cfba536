/*
 * Saves a picture of a window as a PNG file and prepares the folder for such pictures. The pixels
 * are copied from the screen at the window's rectangle, so whatever covers the window there
 * appears in the picture too. GDI makes the copy and GDI+ encodes it, started and shut down within
 * each call.
 */
#include "tests/support/window_png.h"

#include <objidl.h>
#include <gdiplus.h>

#include <vector>

#include "tests/support/dll_sandbox.h"

namespace shots {

namespace {

bool PngEncoder(CLSID& clsid) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    // GDI+ wants one block of size bytes, more than count structures, because the strings they
    // point to lie in it as well.
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, L"image/png") == 0) {
            clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

bool SaveWindowPng(HWND window, const std::wstring& path) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    // Paints the window and its controls now, on their own thread, before the copy.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
    SendMessageW(window, WM_NULL, 0, 0);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != 0;
    // The bitmap must be out of the device context before GDI+ may read it.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    bool saved = false;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    CLSID png;
    if (copied && Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        if (PngEncoder(png)) {
            // The inner block destroys image before GdiplusShutdown, after which no GDI+ object
            // may be used. The bitmap handle is deleted later still.
            Gdiplus::Bitmap image(bitmap, nullptr);
            saved = image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
        }
        Gdiplus::GdiplusShutdown(token);
    }
    DeleteObject(bitmap);
    return saved;
}

std::wstring ScreenshotFolder() {
    std::string unixPath = EnvironmentText("SPECTRO_SCREENSHOTS");
    if (unixPath.empty()) return std::wstring();
    std::wstring folder = L"Z:";
    for (char c : unixPath) folder += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    // Each missing level in turn; an existing one is fine.
    for (std::size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

}  // namespace shots
