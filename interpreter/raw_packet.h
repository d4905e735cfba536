// The host's raw packet exchange (export ExecuteBinary) and the short status text of
// the interpreter's "status".
#pragma once

// Sends `data` (length 0: up to its first zero byte) as one packet over the current
// link and copies at most `outSize` bytes of the next packet's payload to `out`.
// Returns the bytes copied; 0 on failure with the link's reason as the last error.
// Takes the port lock for the whole exchange; a failure leaves the link open.
int ExchangeRawPacket(const unsigned char* data, int length, int timeoutMs, unsigned char* out, int outSize);

// Data ready, "0", calibrated, the profiling letter and the configuration code, as
// "%d0%d%c%s"; empty when no instrument is connected. A buffer shared by all callers.
const char* GetStatusString();
