// Configuration and settings exports.
#include "host/export_support.h"
#include "host/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

// The lock is taken before the connection is looked at, so a call can wait for another thread and
// still end in 0.
int Configure(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

const char* GetConfiguration(void) {
    return WithPortLock<const char*>("", [] { return NotConnected(""); });
}

// The argument is not read, so a null and a real code end alike in 0.
int SetConfiguration(const char*) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

const char* GetAvailableSettings(void) { return ""; }

const char* GetSettingOptions(const char*) { return ""; }

// A constant that needs no lock; the setting name is ignored.
const char* GetOption(const char*) { return ""; }

int SetOption(const char*, const char*) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int SetOfflineMode(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

}  // extern "C"
