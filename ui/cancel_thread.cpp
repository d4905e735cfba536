#include "ui/cancel_thread.h"

#include <commctrl.h>

#include <utility>

#include "base/deadline.h"
#include "base/message_pump.h"

namespace {

// The working thread's waits go in steps of this length, pumping between them.
constexpr DWORD kStepMs = 10;

// The module whose resources hold the box's template: the DLL, or the program that
// linked the driver's library.
HMODULE ResourceModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ResourceModule), &module);
    return module;
}

}  // namespace

CCancelThread::CCancelThread(int templateId, HWND owner, std::wstring caption)
    : templateId_(templateId), owner_(owner), dialog_(templateId, owner, std::move(caption)) {}

CCancelThread::~CCancelThread() {
    if (thread_) CloseHandle(thread_);
    if (ready_) CloseHandle(ready_);
}

DWORD CCancelThread::WaitPumping(DWORD count, const HANDLE* handles, DWORD limitMs) {
    const Deadline limit(limitMs);
    for (;;) {
        const DWORD left = limit.RemainingMs();
        const DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, left < kStepMs ? left : kStepMs, QS_ALLINPUT);
        PumpMessages();
        if (r < WAIT_OBJECT_0 + count) return r;
        if (r == WAIT_FAILED || left == 0) return WAIT_TIMEOUT;
    }
}

bool CCancelThread::Launch() {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ready_) return false;
    thread_ = CreateThread(nullptr, 0, ThreadProc, this, 0, &threadId_);
    return thread_ != nullptr;
}

bool CCancelThread::Start(DWORD limitMs) {
    if (!Launch()) return false;
    // The thread sets the event in either case; its ending without doing so counts as
    // a failure, and so does a box that is not up within the limit.
    const HANDLE both[2] = {ready_, thread_};
    WaitPumping(2, both, limitMs);
    return opened_;
}

bool CCancelThread::Stop(DWORD limitMs) {
    if (!thread_) return true;
    dialog_.RequestClose();
    // Wakes the box's thread at once rather than at the timer's next tick.
    PostThreadMessageW(threadId_, WM_NULL, 0, 0);
    if (WaitPumping(1, &thread_, limitMs) != WAIT_OBJECT_0) return false;
    CloseHandle(thread_);
    thread_ = nullptr;
    return true;
}

DWORD WINAPI CCancelThread::ThreadProc(void* self) { return static_cast<CCancelThread*>(self)->InitInstance(); }

DWORD CCancelThread::InitInstance() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    if (!dialog_.Create(ResourceModule())) {
        SetEvent(ready_);
        return 0;
    }
    HWND window = dialog_.Window();
    // No input reaches the host's window while the box is up.
    if (owner_) EnableWindow(owner_, FALSE);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    opened_ = true;
    SetEvent(ready_);
    // What the working thread set while the box was coming up: an update that found
    // the box not yet up left it to this refresh (opened_ is set before it reads).
    dialog_.Refresh();

    // One message per turn; GetMessageW waits for the next one, and the 100 ms timer
    // and the wake-up that Stop posts make sure a close request is seen.
    MSG msg;
    while (!dialog_.CloseRequested()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        if (IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (owner_) EnableWindow(owner_, TRUE);
    dialog_.Destroy();
    return 0;
}
