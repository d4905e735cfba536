// Job and standards exports.
#include "base/export_support.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

int AddJob(const char*) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int TransmitJobs(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int ClearJobs(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int ClearReferences(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

}  // extern "C"
