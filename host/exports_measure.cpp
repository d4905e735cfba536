// Measurement, spectral data and identity exports.
#include "control/instrument.h"
#include "control/model_profile.h"
#include "host/export_support.h"
#include "host/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

int Measure(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

// While this is 0, Instrument_GetReflectances returns before it writes a value.
int IsDataReady(void) { return 0; }

float GetSpectralData(int, int) { return 0.0f; }

// Read without the port lock; Instrument_GetReflectances takes its number of rows from here
// through GetAngles.
int GetSpectralSetCount(void) { return g_instrument.angleCount; }

int GetAngles(void) { return GetSpectralSetCount(); }

const char* GetSpectralSetName(int set) { return SpectralSetName(set); }

const char* GetAngleValue(int set) { return GetSpectralSetName(set); }

int GetWavelengthCount(void) { return kWavelengthCount; }

int GetWavelengths(void) { return GetWavelengthCount(); }

// An evenly spaced scale: from 400 nm in steps of 10, index 30 gives 400 + 10 * 30 = 700.
int GetWavelengthValue(int index) { return kFirstWavelength + kWavelengthStep * index; }

int SetNormalMode(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

const char* GetMeasAttributes(void) {
    return WithPortLock<const char*>("", [] { return NotConnected(""); });
}

// Instrument_GetSerialNo copies this text straight into its caller's buffer, whether or not the
// call succeeded.
const char* GetSerialNum(void) {
    return WithPortLock<const char*>("", [] { return NotConnected(""); });
}

}  // extern "C"
