// The progress box's own thread: it creates the box's window, runs its messages and
// destroys it, so the box paints and answers Cancel while the working thread is busy.
// The working thread (the one that opens the box) owns this object: it starts the
// thread, waits for the box, asks it to close and joins it. Every one of those waits
// is bounded and pumps the working thread's own messages.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "ui/cancel_dlg.h"

class CCancelThread {
public:
    CCancelThread(int templateId, HWND owner, std::wstring caption);
    // Only once Stop has returned true, or when Start started no thread: the box's
    // thread uses this object until it ends.
    ~CCancelThread();
    CCancelThread(const CCancelThread&) = delete;
    CCancelThread& operator=(const CCancelThread&) = delete;

    // Starts the thread and waits, up to `limitMs`, until its box is on screen or the
    // thread has reported that it could not create it. True when the box is up.
    bool Start(DWORD limitMs);
    // Starts the thread without waiting: the box comes up while the caller goes on,
    // and shows the dialog's state as it then stands. False when no thread started.
    bool Launch();
    // True once the box is on screen; it stays false for a box that could not be made.
    bool Up() const { return opened_; }
    // Asks the box to close and waits, up to `limitMs`, for the thread to end. True
    // when it has ended (the window is gone, the owner enabled again); false leaves a
    // thread that still runs and must not lose this object.
    bool Stop(DWORD limitMs);

    CCancelDlg& Dialog() { return dialog_; }

private:
    static DWORD WINAPI ThreadProc(void* self);
    DWORD InitInstance();
    // Waits for one of `handles`, pumping this thread's messages, for at most
    // `limitMs`: WAIT_OBJECT_0 + the index of the one signalled, or WAIT_TIMEOUT.
    static DWORD WaitPumping(DWORD count, const HANDLE* handles, DWORD limitMs);

    const int templateId_;
    const HWND owner_;
    CCancelDlg dialog_;
    HANDLE ready_ = nullptr;   // set by the box's thread once it knows whether the box is up
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    std::atomic<bool> opened_{false};
};
