// Command exports: the interpreter, raw packets and plain commands.
#include "control/instrument.h"
#include "interpreter/command_interpreter.h"
#include "base/export_support.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

// Takes the port lock itself, for the whole call.
const char* Execute(const char* line) { return ExecuteCommandLine(line); }

int ExecuteBinary(const unsigned char*, int, int, unsigned char*, int) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

const char* SendCommand(const char* command, int timeoutMs) {
    return WithPortLock<const char*>("", [&] { return g_instrument.SendCommand(command, timeoutMs); });
}

}  // extern "C"
