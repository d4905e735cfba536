/*
 * Guards the instrument port with one mutex held in g_instrument. LockPort waits a limited time
 * and logs a failure, while TryLockPort gives up at once and logs nothing. Each successful lock
 * needs one UnlockPort from the same thread, because a Windows mutex belongs to its thread and
 * counts repeated locks.
 */
#include "host/port_lock.h"

#include "control/instrument.h"
#include "host/error_codes.h"
#include "host/log.h"

bool LockPort() {
    DWORD r = WaitForSingleObject(g_instrument.portLock.Handle(), kPortLockWaitMs);
    // WAIT_ABANDONED also hands over ownership, after a thread ended while holding the mutex;
    // treated as a failure, it would leave the port locked.
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return true;
    LogError(err::kLockPort, errtext::kLockPort);
    return false;
}

bool TryLockPort() {
    DWORD r = WaitForSingleObject(g_instrument.portLock.Handle(), 0);
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

void UnlockPort() { ReleaseMutex(g_instrument.portLock.Handle()); }
