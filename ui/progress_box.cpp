#include "ui/progress_box.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cwchar>
#include <new>
#include <string>

#include "base/log.h"
#include "base/message_pump.h"
#include "base/module_state.h"
#include "ui/cancel_thread.h"
#include "ui/message_box.h"

namespace {

// A box comes up within milliseconds; these only keep a host from hanging on a box
// thread that never answers.
constexpr DWORD kOpenLimitMs = 5000;
constexpr DWORD kCloseLimitMs = 5000;
constexpr DWORD kRefreshLimitMs = 2000;

// The current box's thread; only the working thread sets it, the pointer is atomic so
// that a look from any other thread sees a whole value.
std::atomic<CCancelThread*> g_progressThread{nullptr};
// Set when a box could not open: the operation goes on without one, and its later
// updates do not try again until the box is closed (EndProgress, StopCancelThread).
std::atomic<bool> g_progressUnavailable{false};

bool Given(const wchar_t* text) { return text && wcscmp(text, L"null") != 0; }

// Decimal with leading blanks and a sign, up to the first other character; no digits
// give 0. Clamped to int instead of wrapping.
int ReadInt(const wchar_t* text) {
    const long long n = wcstoll(text, nullptr, 10);
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

void LogUserAbort() {
    if (DebugLevel()) LogLine("User Abort");
}

// Joins the box's thread and frees it; true when the thread ended without its box
// ever coming up. A thread that does not end in time still uses the object, so it is
// left to it; its owner is enabled here, so the host's window takes input again
// whatever that thread does.
bool Dispose(CCancelThread* thread) {
    if (thread->Stop(kCloseLimitMs)) {
        const bool neverUp = !thread->Up();
        delete thread;
        return neverUp;
    }
    if (HWND owner = thread->Dialog().Owner()) EnableWindow(owner, TRUE);
    return false;
}

// The calling thread's queue at a file's step: emptied unless it was emptied less than
// kFileStepPumpGap ago. Windows gives no timer a period under 10 ms, so no timer message
// waits for more than one pump and none is lost; and files that follow each other
// faster than that do not each pay for a look at an empty queue, a round trip to the
// system (about 50 microseconds under wine).
constexpr std::chrono::milliseconds kFileStepPumpGap{5};
void PumpMessagesAtFileSteps() {
    thread_local std::chrono::steady_clock::time_point lastPump;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump < kFileStepPumpGap) return;
    PumpMessages();
    lastPump = std::chrono::steady_clock::now();
}

std::wstring IntOrNull(int value) { return value < 0 ? std::wstring(L"null") : IntToWideString(value); }

void LogNoBox() { LogLine("Progress box could not open; the operation goes on without it"); }

// 1, or 0 once the user has pressed the box's Cancel.
int CancelResult(const CCancelDlg& dialog) {
    if (!dialog.Cancelled()) return 1;
    LogUserAbort();
    return 0;
}

// StartCancelThread; without `wait` the box comes up while the caller goes on.
int OpenBox(int templateId, HWND owner, bool wait) {
    StopCancelThread();
    CCancelThread* thread = new (std::nothrow) CCancelThread(templateId, owner, ModelCaption());
    if (thread && (wait ? thread->Start(kOpenLimitMs) : thread->Launch())) {
        g_progressThread = thread;
        return 1;
    }
    if (thread) Dispose(thread);
    LogNoBox();
    g_progressUnavailable = true;
    return 0;
}

int Update(const wchar_t* ownerText, const wchar_t* title, const wchar_t* text, const wchar_t* value,
           const wchar_t* total, const wchar_t* mode, bool waitForBox) {
    if (!g_progressThread && g_progressUnavailable) return 1;
    bool refresh = false;
    if (!g_progressThread) {
        if (!OpenBox(kProgressTemplate, OwnerWindow(ownerText), waitForBox)) return 1;
        refresh = true;
    }
    CCancelThread& thread = *g_progressThread.load();
    CCancelDlg& dialog = thread.Dialog();
    if (Given(title)) {
        dialog.SetTitle(title);
        refresh = true;
    }
    if (Given(text)) {
        dialog.SetText(text);
        refresh = true;
    }
    if (Given(value)) {
        dialog.SetValue(ReadInt(value));
        refresh = true;
    }
    if (Given(total)) {
        dialog.SetTotal(ReadInt(total));
        refresh = true;
    }
    if (Given(mode)) {
        dialog.SetMode(ReadInt(mode));
        refresh = true;
    }
    // A box still coming up shows the items itself once it is up.
    if (refresh && thread.Up()) RefreshProgress(&dialog);
    return CancelResult(dialog);
}

int UpdateInts(const wchar_t* title, const wchar_t* text, int value, int total, int mode, bool waitForBox) {
    try {
        return Update(L"", title, text, IntOrNull(value).c_str(), IntOrNull(total).c_str(), IntOrNull(mode).c_str(),
                      waitForBox);
    } catch (...) {
        return 0;
    }
}

}  // namespace

int StartCancelThread(int templateId, HWND owner) { return OpenBox(templateId, owner, true); }

void StopCancelThread() {
    g_progressUnavailable = false;
    CCancelThread* thread = g_progressThread.exchange(nullptr);
    // A box started without waiting tells only now that it never came up.
    if (thread && Dispose(thread)) LogNoBox();
}

void RefreshProgress(CCancelDlg* dialog) {
    HWND window = dialog ? dialog->Window() : nullptr;
    if (!window) return;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        dialog->Refresh();
        return;
    }
    // Sent, not posted, so the box shows the update when this returns; the box's thread
    // answers between its messages.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, CCancelDlg::kRefreshMessage, 0, 0, SMTO_NORMAL, kRefreshLimitMs, &ignored);
    PumpMessages();
}

int UpdateProgress(const wchar_t* ownerText, const wchar_t* title, const wchar_t* text, const wchar_t* value,
                   const wchar_t* total, const wchar_t* mode) {
    return Update(ownerText, title, text, value, total, mode, true);
}

int UpdateProgressInts(const wchar_t* title, const wchar_t* text, int value, int total, int mode) {
    return UpdateInts(title, text, value, total, mode, true);
}

int StartProgressInts(const wchar_t* title, const wchar_t* text, int value, int total, int mode) {
    return UpdateInts(title, text, value, total, mode, false);
}

int UpdateProgressValue(int value) {
    return UpdateProgress(nullptr, nullptr, nullptr, IntToWideString(value).c_str(), nullptr, nullptr);
}

int SetProgressValue(int value) {
    PumpMessagesAtFileSteps();
    CCancelThread* thread = g_progressThread;
    if (!thread) return 1;
    thread->Dialog().SetValue(value);
    return CancelResult(thread->Dialog());
}

int IsProgressCancelled() {
    return UpdateProgress(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 ? 1 : 0;
}

int EndProgress() {
    CCancelThread* thread = g_progressThread;
    const bool cancelled = thread && thread->Dialog().Cancelled();
    StopCancelThread();
    if (!cancelled) return 1;
    LogUserAbort();
    return 0;
}
