// The older Instrument_ family, layered on the plain exports (which take the port
// lock themselves). It adds the driver's own boxes for the common failures,
// connecting on demand, the legacy flag and one row of 45 slots per spectral set.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "control/instrument.h"
#include "control/model_profile.h"
#include "control/port_lock.h"
#include "base/error_codes.h"
#include "base/language.h"
#include "base/log.h"
#include "base/module_state.h"
#include "base/string_ids.h"
#include "include/spectro_driver.h"
#include "dialogs/config_dialog.h"
#include "ui/message_box.h"

namespace {

constexpr int kRowSlots = 45;
constexpr int kRowOffset = 6;

constexpr int kNeedsCalibrationText = 28;

// The large models' template, whatever the model: the old hosts' dialog.
constexpr int kLegacyDialogTemplate = 109;

// Room the interface promises for the configuration string: "RBM  N-ADJ1" and its end.
constexpr size_t kConfigStringSize = 12;

void ShowLegacyBox(int textId) { ShowDriverMessageBox(LoadLangString(textId), MB_OK); }

// Copies a whole text into a caller's buffer; the interface passes no size.
void CopyOut(char* buffer, const char* text) {
    if (!buffer) return;
    if (!text) text = "";
    memcpy(buffer, text, strlen(text) + 1);
}

}  // namespace

extern "C" {

int Instrument_Initialize(int) {
    g_legacy = 1;
    if (Connect()) return 1;
    if (GetLastErrorCode() == err::kWrongModel) {
        ShowLegacyBox(textid::kWrongModel);
        return 0;
    }
    ShowLegacyBox(textid::kNotResponding);
    if (g_configDialog(kLegacyDialogTemplate, nullptr) != IDOK) return 0;
    SetConfiguration(GetConfiguration());
    if (Connect()) return 1;
    if (GetLastErrorCode() == err::kWrongModel) ShowLegacyBox(textid::kWrongModel);
    return 0;
}

// Without a connection the box is the whole report: the last-error pair keeps the
// reason of whatever failed before, which the host may still read.
int Instrument_Measure(void) {
    if (IsConnected() != 1) {
        ShowLegacyBox(textid::kNotResponding);
        return 0;
    }
    if (!g_instrument.calibration.calibrated) {
        ShowLegacyBox(kNeedsCalibrationText);
        if (!Calibrate()) return 0;
    }
    return Measure();
}

int Instrument_Calibrate(void) {
    if (IsConnected() != 1 && !Connect()) return 0;
    return Calibrate();
}

int Instrument_Configure(void) { return Configure(); }

void Instrument_GetReflectances(float* rows) {
    if (!rows || !IsDataReady()) return;
    for (int set = 0; set < GetAngles(); ++set) {
        for (int j = 0; j < GetWavelengths(); ++j) rows[set * kRowSlots + kRowOffset + j] = GetSpectralData(set, j);
    }
}

void Instrument_GetConfigString(char* buffer) {
    if (!buffer) return;
    // The instrument object's aperture itself: no wait for the port lock.
    const char aperture = g_instrument.SharedText(g_instrument.identity.aperture)[0];
    const char state = g_instrument.settings.profilingState;
    const char profiling = state == 'N' || state == 'E' ? 'N' : 'X';
    // The stored mode itself, so this call leaves the host's GetOption text alone; a
    // model without the setting still records what GetOption would.
    const char* mode = g_instrument.MeasurementMode();
    if (!mode) LogError(err::kInvalidSetting, errtext::kGetOptionInvalid);
    const char* uv = mode && strncmp(mode, "UV_", 3) == 0 ? mode + 3 : nullptr;
    // With an empty aperture the terminator lands third, so the text reads "RB".
    snprintf(buffer, kConfigStringSize, "RB%c  %c%s%s", aperture, profiling, uv ? "-" : "", uv ? uv : "");
}

int Instrument_GetLoWavelength(void) { return 400; }

int Instrument_GetHiWavelength(void) { return 700; }

void Instrument_GetSerialNo(char* buffer) { CopyOut(buffer, GetSerialNum()); }

void Instrument_GetModel(char* buffer) { CopyOut(buffer, g_modelProfile.modelString.c_str()); }

int Instrument_IsReflectance(void) { return 1; }

int Instrument_Send(const char* command, char* reply, int timeoutMs) {
    if (IsConnected() != 1) {
        ShowLegacyBox(textid::kNotResponding);
        return 0;
    }
    // The reply is SendCommand's shared text: hold the (re-entrant) port lock until it
    // is copied, so another host thread's command cannot replace it in between.
    PortLockGuard guard;
    if (!guard.Held()) return 0;
    const char* text = SendCommand(command, timeoutMs);
    CopyOut(reply, text);
    return text && *text ? 1 : 0;
}

void Instrument_SetConfiguration(int, int, float, int) {}

int Instrument_IsDataAvailable(void) { return IsDataReady(); }

int Instrument_SetLanguage(int languageId) { return SetLanguageId(static_cast<unsigned short>(languageId & 0xFFFF)); }

}  // extern "C"
