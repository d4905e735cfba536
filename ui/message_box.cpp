#include "ui/message_box.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "base/deadline.h"
#include "base/message_pump.h"

namespace {

// The wait box: one at a time. The text, caption, type and owner are written before
// the box's thread starts and only read by it; the window and the result are shared
// with that thread. The thread handle belongs to the thread that shows and closes
// the box (the guided calibration's calling thread).
struct WaitBox {
    std::wstring text;
    std::wstring caption;
    unsigned type = 0;
    HWND owner = nullptr;
    std::atomic<HWND> window{nullptr};
    std::atomic<int> result{1};  // -1 while the box is up, then the button that ended it
    HANDLE thread = nullptr;
    DWORD threadId = 0;
};

WaitBox g_waitBox;

// The thread's ending is noticed at once; the step only paces the search for the box
// window, which has no event of its own.
constexpr DWORD kWaitStepMs = 10;
// The box's thread ends as soon as its box has; this only bounds a close when the
// host keeps this thread from answering the box's messages.
constexpr DWORD kCloseLimitMs = 5000;

// Waits up to `ms` for the thread to end or a message to arrive, and pumps.
// True once the thread has ended.
bool WaitThreadPumping(HANDLE thread, DWORD ms) {
    DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, ms, QS_ALLINPUT);
    PumpMessages();
    return r == WAIT_OBJECT_0;
}

// A window's title, read from the window itself: GetWindowText would send the window's
// thread WM_GETTEXT and wait for its answer without limit, and that thread may be the
// host's, waiting for the very call that shows a box. Long enough for any caption the
// driver compares.
std::wstring WindowTitle(HWND window) {
    wchar_t title[256];
    const int length = InternalGetWindowText(window, title, 256);
    return std::wstring(title, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// A box disables its owner, which sends the owner's thread messages and waits for
// them: a window whose thread does not answer within this limit is passed over, so a
// host thread that waits for the call showing the box leaves it without that owner.
constexpr UINT kOwnerAnswerLimitMs = 500;

bool Answers(HWND window) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kOwnerAnswerLimitMs, &ignored) != 0;
}

BOOL CALLBACK FindProcessTopWindowProc(HWND window, LPARAM param) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window) || GetParent(window)) return TRUE;
    if (WindowTitle(window).empty() || !Answers(window)) return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

// The wait box is the message-box window of its own thread with the model string as
// its title; another window of the same title elsewhere is never taken for it.
struct BoxSearch {
    const std::wstring* caption;
    HWND found;
};

BOOL CALLBACK FindWaitBoxProc(HWND window, LPARAM param) {
    BoxSearch* search = reinterpret_cast<BoxSearch*>(param);
    wchar_t cls[16];
    if (GetClassNameW(window, cls, 16) == 0 || wcscmp(cls, L"#32770") != 0) return TRUE;
    if (WindowTitle(window) != *search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindWaitBox() {
    BoxSearch search{&g_waitBox.caption, nullptr};
    EnumThreadWindows(g_waitBox.threadId, FindWaitBoxProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A box that cannot open (no display) answers Cancel: no caller then waits for a
// person who can never see it.
int MessageBoxOrCancel(HWND owner, const std::wstring& text, const std::wstring& caption, unsigned type) {
    const int result = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
    return result != 0 ? result : IDCANCEL;
}

DWORD WINAPI MessageBoxThreadProc(void*) {
    int result = MessageBoxOrCancel(g_waitBox.owner, g_waitBox.text, g_waitBox.caption, g_waitBox.type | MB_SYSTEMMODAL);
    g_waitBox.result = result;
    g_waitBox.window = nullptr;
    return 0;
}

}  // namespace

std::wstring ModelCaption() { return g_driverBoxCaption(); }

HWND FindProcessTopWindow() {
    HWND found = nullptr;
    EnumWindows(FindProcessTopWindowProc, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring IntToWideString(int value) {
    wchar_t text[24];
    swprintf(text, 24, L"%ld", static_cast<long>(value));
    return text;
}

HWND OwnerWindow(const wchar_t* ownerText) {
    if (ownerText) {
        HWND named = reinterpret_cast<HWND>(static_cast<intptr_t>(wcstoll(ownerText, nullptr, 10)));
        if (IsWindowVisible(named)) return named;
    }
    return FindProcessTopWindow();
}

int ShowMessageBoxStr(const std::wstring& ownerText, const std::wstring& text, const std::wstring& caption,
                      const std::wstring& typeText) {
    HWND owner = OwnerWindow(ownerText.c_str());
    unsigned type = static_cast<unsigned>(wcstoul(typeText.c_str(), nullptr, 10));
    return MessageBoxOrCancel(owner, text, caption, type);
}

int ShowDriverMessageBox(const std::wstring& text, unsigned type) {
    return ShowMessageBoxStr(std::wstring(), text, ModelCaption(), IntToWideString(type | MB_SYSTEMMODAL));
}

void ShowWaitMessageBox(const std::wstring& text, unsigned type) {
    CloseWaitMessageBox();

    g_waitBox.owner = FindProcessTopWindow();
    g_waitBox.text = text;
    g_waitBox.caption = ModelCaption();
    g_waitBox.type = type;
    g_waitBox.result = -1;
    g_waitBox.window = nullptr;
    g_waitBox.thread = CreateThread(nullptr, 0, MessageBoxThreadProc, nullptr, 0, &g_waitBox.threadId);
    if (!g_waitBox.thread) {
        g_waitBox.result = 1;
        return;
    }

    // Until the box is on screen, or its thread has ended without one (MessageBoxW
    // failed, or the box was answered before it was seen here).
    HWND box = nullptr;
    while (g_waitBox.result == -1) {
        box = FindWaitBox();
        if (box && IsWindowVisible(box)) break;
        box = nullptr;
        WaitThreadPumping(g_waitBox.thread, kWaitStepMs);
    }
    if (!box) return;
    g_waitBox.window = box;
    // The thread clears the window when its box ends; it may have done so just now.
    if (g_waitBox.result != -1) {
        g_waitBox.window = nullptr;
        return;
    }
    ShowWindow(GetDlgItem(box, IDOK), SW_HIDE);
}

int WaitMessageBoxCancelled() { return g_waitBox.result == IDCANCEL ? 1 : 0; }

void CloseWaitMessageBox() {
    if (!g_waitBox.thread) return;
    HWND box = g_waitBox.window;
    if (box) SendMessageW(box, WM_COMMAND, IDCANCEL, 0);
    // Join the thread, not only the window: it stores the Cancel sent above as its
    // result after the window is gone, and that must not read as the user's Cancel.
    const Deadline limit(kCloseLimitMs);
    bool ended = false;
    while (!ended && !limit.Passed()) ended = WaitThreadPumping(g_waitBox.thread, limit.RemainingMs());
    CloseHandle(g_waitBox.thread);
    g_waitBox.thread = nullptr;
    g_waitBox.result = 1;
    g_waitBox.window = nullptr;
}
