// Measurement and identity exports.
#include "control/instrument.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

// Makes no connection or calibration check of its own; Instrument_Measure adds both before calling
// it.
int Measure(void) {
    return WithPortLock(0, [] { return g_instrument.Measure(); });
}

// Instrument_GetReflectances tests this first and leaves the caller's rows untouched on 0.
int IsDataReady(void) { return g_instrument.IsDataReady(); }

float GetSpectralData(int set, int index) { return g_instrument.GetSpectralData(set, index); }

int GetSpectralSetCount(void) { return g_instrument.GetSpectralSetCount(); }

// One angle is one spectral set, so an index below this count serves as `set` in GetSpectralData.
int GetAngles(void) { return GetSpectralSetCount(); }

const char* GetSpectralSetName(int set) { return g_instrument.GetSpectralSetName(set); }

const char* GetAngleValue(int set) { return GetSpectralSetName(set); }

int GetWavelengthCount(void) { return g_instrument.GetWavelengthCount(); }

// Returns the count, not the values. Instrument_GetReflectances writes that many floats per row
// from slot 6 of 45, which leaves room for 39.
int GetWavelengths(void) { return GetWavelengthCount(); }

int GetWavelengthValue(int index) { return g_instrument.GetWavelengthValue(index); }

int SetNormalMode(void) {
    return WithPortLock(0, [] { return g_instrument.SetNormalMode(); });
}

const char* GetMeasAttributes(void) {
    return WithPortLock<const char*>("", [] { return g_instrument.GetMeasAttributes(); });
}

const char* GetSerialNum(void) {
    return WithPortLock<const char*>("", [] { return g_instrument.GetSerialNum(); });
}

}  // extern "C"
