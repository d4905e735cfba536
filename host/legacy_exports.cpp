// The older Instrument_ family, layered on the plain exports (which take the port
// lock themselves).
#include <cstring>

#include "control/model_profile.h"
#include "host/export_support.h"
#include "host/language.h"
#include "include/spectro_driver.h"

namespace {
// Fixed row layout of the caller's array: value 2 of set 1 lands at 1 * 45 + 6 + 2 = 53.
constexpr int kRowSlots = 45;
constexpr int kRowOffset = 6;
}  // namespace

extern "C" {

int Instrument_Initialize(int) { return Connect(); }

int Instrument_Measure(void) {
    // Tested before Measure, so an unconnected call does not wait for the port lock.
    if (IsConnected() != 1) return NotConnected(0);
    return Measure();
}

int Instrument_Calibrate(void) {
    // Connects only when needed. Connect and Calibrate each take the lock on their own, so another
    // thread's call can run between them.
    if (IsConnected() != 1 && !Connect()) return 0;
    return Calibrate();
}

int Instrument_Configure(void) { return Configure(); }

void Instrument_GetReflectances(float* rows) {
    if (!rows || !IsDataReady()) return;
    for (int set = 0; set < GetAngles(); ++set) {
        // With 31 wavelengths a row gets slots 6 to 36; the others keep the caller's values. Two
        // sets reach index 81, so the array needs at least 82 floats.
        for (int j = 0; j < GetWavelengths(); ++j) rows[set * kRowSlots + kRowOffset + j] = GetSpectralData(set, j);
    }
}

void Instrument_GetConfigString(char* buffer) {
    if (buffer) strcpy(buffer, "RB");
}

int Instrument_GetLoWavelength(void) { return 400; }

int Instrument_GetHiWavelength(void) { return 700; }

void Instrument_GetSerialNo(char* buffer) {
    if (!buffer) return;
    const char* serial = GetSerialNum();
    // strcpy must not get a null, so a missing serial number is copied as an empty text.
    strcpy(buffer, serial ? serial : "");
}

void Instrument_GetModel(char* buffer) {
    if (buffer) strcpy(buffer, g_modelProfile.modelString.c_str());
}

int Instrument_IsReflectance(void) { return 1; }

int Instrument_Send(const char* command, char* reply, int timeoutMs) {
    // On this path `reply` is left unwritten, so the caller must check the result before reading
    // it.
    if (IsConnected() != 1) return NotConnected(0);
    const char* text = SendCommand(command, timeoutMs);
    if (reply) strcpy(reply, text ? text : "");
    // An empty reply counts as failure, although it has been copied as a terminated text.
    return text && *text ? 1 : 0;
}

void Instrument_SetConfiguration(int, int, float, int) {}

int Instrument_IsDataAvailable(void) { return IsDataReady(); }

// Keeps the low 16 bits, where the language id sits: 0x10409 becomes 0x0409.
int Instrument_SetLanguage(int languageId) { return SetLanguageId(static_cast<unsigned short>(languageId & 0xFFFF)); }

}  // extern "C"
