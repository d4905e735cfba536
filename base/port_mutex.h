// The mutex behind the port lock: re-entrant for the thread that holds it, with a
// time-out, and taken over when its holder ended without releasing it (as a Win32
// mutex is "abandoned"). It is kept in the process: an uncontended take and release
// cost no system call, where a kernel mutex costs two round trips to the system on
// every command. Only a thread that has to wait asks the system about the holder.
#pragma once

#include <windows.h>

class PortMutex {
public:
    PortMutex();
    ~PortMutex();
    PortMutex(const PortMutex&) = delete;
    PortMutex& operator=(const PortMutex&) = delete;

    // Waits up to timeoutMs; true when the calling thread now holds it.
    bool Lock(DWORD timeoutMs);
    // Takes it only when it is free now (or its holder has ended).
    bool TryLock();
    // Releases one hold of the calling thread; a thread that holds nothing changes nothing.
    void Unlock();

private:
    // Caller holds cs_. True when the calling thread took or already held the lock.
    bool TakeIfFree(DWORD self);

    CRITICAL_SECTION cs_;
    CONDITION_VARIABLE freed_;
    DWORD owner_ = 0;  // thread id of the holder, 0 when free; guarded by cs_
    int depth_ = 0;    // holds of the owner
};
