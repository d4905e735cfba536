// Plain windows a test puts up in place of the host application's, for the driver's
// boxes to find as their owner or to pass over.
#pragma once

#include <windows.h>

#include <thread>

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

// A visible host window on a thread of its own, put on top of the window order. An
// answering one pumps its messages as a host's window thread does; a waiting one
// stands for a host whose window thread waits, without pumping, for a worker that
// calls the driver: it answers nothing until it is released, or until `limitMs` has
// passed, so that a test that fails still ends. The window goes with its thread.
class ThreadHostWindow {
public:
    ThreadHostWindow(const wchar_t* title, bool answers, DWORD limitMs = 8000)
        : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          thread_([this, title, answers, limitMs] { Run(title, answers, limitMs); }) {
        WaitForSingleObject(ready_, 5000);
    }
    ~ThreadHostWindow() {
        Release();
        thread_.join();
        CloseHandle(ready_);
        CloseHandle(release_);
    }
    ThreadHostWindow(const ThreadHostWindow&) = delete;
    ThreadHostWindow& operator=(const ThreadHostWindow&) = delete;

    // Null when no window could be created (no display).
    HWND Window() const { return window_; }
    void Release() { SetEvent(release_); }

private:
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }

    void Run(const wchar_t* title, bool answers, DWORD limitMs) {
        window_ = CreateHostWindow(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        if (window_) SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Pump();
        SetEvent(ready_);
        const ULONGLONG end = GetTickCount64() + limitMs;
        for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
            const DWORD left = static_cast<DWORD>(end - now);
            if (!answers) {
                WaitForSingleObject(release_, left);
                break;
            }
            if (MsgWaitForMultipleObjects(1, &release_, FALSE, left, QS_ALLINPUT) == WAIT_OBJECT_0) break;
            Pump();
        }
        if (window_) DestroyWindow(window_);
    }

    HANDLE ready_;
    HANDLE release_;
    HWND window_ = nullptr;
    std::thread thread_;
};

}  // namespace hostwin
