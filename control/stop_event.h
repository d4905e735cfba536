// A manual-reset event that a thread's timed waits also end on, so a stop request
// is seen at once rather than at the end of the wait.
#pragma once

#include <windows.h>

class StopEvent {
public:
    StopEvent() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~StopEvent() {
        if (handle_) CloseHandle(handle_);
    }
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    void Set() {
        if (handle_) SetEvent(handle_);
    }
    void Reset() {
        if (handle_) ResetEvent(handle_);
    }
    // Waits up to ms; true when the event is set. Without an event (creation failed)
    // it still sleeps, so a caller's loop never spins.
    bool Wait(DWORD ms) {
        if (!handle_) {
            Sleep(ms);
            return false;
        }
        return WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0;
    }

private:
    HANDLE handle_;
};
