// What a person sees of the driver's boxes, found the way a test finds any window:
// by class and caption, within a deadline.
#pragma once

#include <windows.h>

#include <string>

namespace boxes {

constexpr const wchar_t* kCaption = L"Zu47VE+ZUZ";

inline std::wstring WindowText(HWND window) {
    int n = GetWindowTextLengthW(window);
    std::wstring text(n + 1, L'\0');
    text.resize(GetWindowTextW(window, &text[0], n + 1));
    return text;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    return cls;
}

struct Search {
    std::wstring caption;
    HWND found;
};

inline BOOL CALLBACK FindBoxProc(HWND window, LPARAM param) {
    Search* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window) || ClassOf(window) != L"#32770" ||
        WindowText(window) != s->caption)
        return TRUE;
    s->found = window;
    return FALSE;
}

// A visible message-box window ("#32770") of this process with the caption, looked
// for until the deadline; null when none appeared.
inline HWND FindBox(DWORD deadlineMs, const std::wstring& caption = kCaption) {
    const DWORD start = GetTickCount();
    for (;;) {
        Search s{caption, nullptr};
        EnumWindows(FindBoxProc, reinterpret_cast<LPARAM>(&s));
        if (s.found || GetTickCount() - start >= deadlineMs) return s.found;
        Sleep(10);
    }
}

inline BOOL CALLBACK CollectStaticText(HWND child, LPARAM param) {
    std::wstring text = WindowText(child);
    if (ClassOf(child) == L"Static" && !text.empty()) *reinterpret_cast<std::wstring*>(param) += text;
    return TRUE;
}

// The message text of a box: its static controls' texts (the icon has none).
inline std::wstring BoxText(HWND box) {
    std::wstring text;
    EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

inline bool ButtonShown(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button && IsWindowVisible(button);
}

// Pumps this thread's messages until `done` holds or the deadline passes: the driver's
// boxes may need this thread's windows (their owner) to answer while they work.
template <class Pred>
bool WaitUntil(Pred done, DWORD deadlineMs = 5000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= deadlineMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return true;
}

// Presses a visible button as a click would: the box gets its BN_CLICKED command.
inline bool Press(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
    return PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != 0;
}

}  // namespace boxes
