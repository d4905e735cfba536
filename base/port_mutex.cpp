/*
 * The owner's thread id and hold count are guarded by a critical section, which a waiter gives up
 * while it sleeps. Lock and TryLock both decide through TakeIfFree. A blocked Lock retries after
 * each wake-up or slice until its time is used up.
 */
#include "base/port_mutex.h"

#include "base/deadline.h"

namespace {

// How often a waiter looks whether the holder has ended without releasing.
constexpr DWORD kHolderCheckMs = 100;

bool ThreadEnded(DWORD id) {
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    // An id that can no longer be opened counts as an ended thread.
    if (!thread) return true;
    bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

}  // namespace

PortMutex::PortMutex() {
    InitializeCriticalSection(&cs_);
    InitializeConditionVariable(&freed_);
}

PortMutex::~PortMutex() { DeleteCriticalSection(&cs_); }

bool PortMutex::TakeIfFree(DWORD self) {
    if (owner_ == self) {
        ++depth_;
        return true;
    }
    if (owner_ != 0 && !ThreadEnded(owner_)) return false;
    // A takeover starts at one hold, whatever count the ended holder left behind.
    owner_ = self;
    depth_ = 1;
    return true;
}

bool PortMutex::Lock(DWORD timeoutMs) {
    const DWORD self = GetCurrentThreadId();
    const Deadline limit(timeoutMs);
    EnterCriticalSection(&cs_);
    bool taken;
    for (;;) {
        if ((taken = TakeIfFree(self))) break;
        // Checked after the attempt, so a time-out of 0 still takes a free lock.
        const DWORD left = limit.RemainingMs();
        if (left == 0) break;
        // Woken by every release; the slice only bounds how late an ended holder is noticed.
        SleepConditionVariableCS(&freed_, &cs_, left < kHolderCheckMs ? left : kHolderCheckMs);
    }
    LeaveCriticalSection(&cs_);
    return taken;
}

bool PortMutex::TryLock() {
    EnterCriticalSection(&cs_);
    bool taken = TakeIfFree(GetCurrentThreadId());
    LeaveCriticalSection(&cs_);
    return taken;
}

void PortMutex::Unlock() {
    EnterCriticalSection(&cs_);
    // The owner test comes first, so a foreign thread never lowers the count.
    if (owner_ == GetCurrentThreadId() && --depth_ == 0) {
        owner_ = 0;
        WakeAllConditionVariable(&freed_);
    }
    LeaveCriticalSection(&cs_);
}
