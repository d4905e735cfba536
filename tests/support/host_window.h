// Plain windows a test puts up in place of the host application's, for the driver's
// boxes to find as their owner or to pass over.
#pragma once

#include <windows.h>

namespace hostwin {

constexpr const wchar_t* kClass = L"SpectroTestHost";

// Registering again, from a later test, is harmless.
inline void RegisterHostClass() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
}

inline HWND CreateHostWindow(const wchar_t* title, DWORD style, HWND parent = nullptr) {
    return CreateWindowExW(0, kClass, title, style, 10, 10, 200, 100, parent, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

}  // namespace hostwin
