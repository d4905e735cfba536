// The port lock: one process-wide, re-entrant mutex that serialises the host's calls
// to the instrument against the status thread's poll. Locking exports hold it for
// their whole run through PortLockGuard; the status thread only tries it.
#pragma once

#include <windows.h>

#include "base/port_mutex.h"

constexpr DWORD kPortLockWaitMs = 15000;

// Waits up to 15000 ms; a lock whose holder ended without releasing it counts as taken. On time-out records
// 20497 "LockPort FAILED" and returns false.
bool LockPort();
// Takes the lock only when it is free right now (the status thread's poll).
bool TryLockPort();
// Releases one hold; a release by a thread that holds nothing has no effect.
void UnlockPort();

class PortLockGuard {
public:
    PortLockGuard() : held_(LockPort()) {}
    ~PortLockGuard() { UnlockPort(); }
    PortLockGuard(const PortLockGuard&) = delete;
    PortLockGuard& operator=(const PortLockGuard&) = delete;
    bool Held() const { return held_; }

private:
    bool held_;
};

// Runs a locking export's body with the port lock held; returns `failure` with 20497
// as the last error when the lock could not be had, without touching the instrument.
template <class R, class Body>
R WithPortLock(R failure, Body body) {
    PortLockGuard guard;
    if (!guard.Held()) return failure;
    return body();
}
