// Configuration and settings exports.
#include "control/instrument.h"
#include "base/export_support.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

int Configure(void) {
    return WithPortLock(0, [] { return g_instrument.Configure(); });
}

// Instrument_Initialize passes this text straight to SetConfiguration after its dialog, so the
// setter has to accept what this returns. The lock is taken once for each of the two calls, not
// across both.
const char* GetConfiguration(void) {
    return WithPortLock<const char*>("", [] { return g_instrument.GetConfiguration(); });
}

int SetConfiguration(const char* codes) {
    return WithPortLock(0, [codes] { return g_instrument.SetConfiguration(codes); });
}

const char* GetAvailableSettings(void) { return g_instrument.GetAvailableSettings(); }

const char* GetSettingOptions(const char* setting) { return g_instrument.GetSettingOptions(setting); }

// A call can change the option text the host already holds, which is why
// Instrument_GetConfigString reads the stored mode instead.
const char* GetOption(const char* setting) { return g_instrument.GetOption(setting); }

// Takes the port lock itself, for its whole run.
int SetOption(const char* setting, const char* value) { return g_instrument.SetOption(setting, value); }

int SetOfflineMode(void) {
    return WithPortLock(0, [] { return g_instrument.SetOfflineMode(); });
}

}  // extern "C"
