/*
 * Forwards to the mutex held in g_instrument; a LockPort time-out is logged, while a busy
 * TryLockPort just returns false.
 */
#include "control/port_lock.h"

#include "control/instrument.h"
#include "base/error_codes.h"
#include "base/log.h"

bool LockPort() {
    if (g_instrument.portLock.Lock(kPortLockWaitMs)) return true;
    LogError(err::kLockPort, errtext::kLockPort);
    return false;
}

bool TryLockPort() { return g_instrument.portLock.TryLock(); }

void UnlockPort() { g_instrument.portLock.Unlock(); }
