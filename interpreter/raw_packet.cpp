#include "interpreter/raw_packet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/export_support.h"
#include "base/log.h"
#include "control/instrument.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

int ExchangeRawPacket(const unsigned char* data, int length, int timeoutMs, unsigned char* out, int outSize) {
    PortLockGuard guard;
    if (!guard.Held()) return 0;
    // A null buffer is an empty payload, and nothing is copied to a null or negative
    // sized output: the host's pointers are never read or written past what it gave.
    const char* payload = data ? reinterpret_cast<const char*>(data) : "";
    if (!data) length = 0;
    if (!out || outSize < 0) outSize = 0;
    const unsigned timeout = timeoutMs > 0 ? static_cast<unsigned>(timeoutMs) : 0u;
    std::string received;
    if (!g_instrument.ExchangePacket(payload, length, received, timeout)) {
        CTransport* link = g_instrument.links.current.load();
        LogError(link->GetErrorCode(), link->GetErrorText().c_str());
        return 0;
    }
    const std::size_t n = received.size() < static_cast<std::size_t>(outSize) ? received.size()
                                                                               : static_cast<std::size_t>(outSize);
    if (n) std::memcpy(out, received.data(), n);
    return static_cast<int>(n);
}

const char* GetStatusString() {
    static ReturnedText<128> text;
    if (!IsConnected()) return text.Set(std::string());
    const char profiling = g_instrument.settings.profilingState;
    const int ready = IsDataReady();
    const int calibrated = g_instrument.calibration.calibrated;
    const char* code = GetConfiguration();
    // A profiling letter still 0 ends the text after its three digits.
    char line[128];
    snprintf(line, sizeof line, "%d0%d%c%s", ready, calibrated, profiling, code ? code : "");
    return text.Set(line);
}
