// Command exports: the interpreter, raw packets and plain commands.
#include "host/export_support.h"
#include "host/log.h"
#include "host/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

const char* Execute(const char*) {
    return WithPortLock<const char*>("", [] {
        // The reset comes before NotConnected; after it, the reset would wipe the reason for the
        // failure.
        SetLastErrorCode(0);
        return NotConnected("");
    });
}

// The 0 is a count of bytes copied; the output buffer is left as it was.
int ExecuteBinary(const unsigned char*, int, int, unsigned char*, int) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

const char* SendCommand(const char*, int) {
    return WithPortLock<const char*>("", [] { return NotConnected(""); });
}

}  // extern "C"
