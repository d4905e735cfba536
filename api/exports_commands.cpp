// Command exports: the interpreter, raw packets and plain commands.
#include "control/instrument.h"
#include "interpreter/command_interpreter.h"
#include "interpreter/raw_packet.h"
#include "base/export_support.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

// Takes the port lock itself, for the whole call.
const char* Execute(const char* line) { return ExecuteCommandLine(line); }

// Takes the port lock itself, for the whole exchange.
int ExecuteBinary(const unsigned char* data, int length, int timeoutMs, unsigned char* out, int outSize) {
    return ExchangeRawPacket(data, length, timeoutMs, out, outSize);
}

const char* SendCommand(const char* command, int timeoutMs) {
    return WithPortLock<const char*>("", [&] { return g_instrument.SendCommand(command, timeoutMs); });
}

}  // extern "C"
