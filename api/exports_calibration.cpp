// Calibration exports.
#include "control/instrument.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

int WhiteCal(void) {
    return WithPortLock(0, [] { return g_instrument.WhiteCal(); });
}

int BlackCal(void) {
    return WithPortLock(0, [] { return g_instrument.BlackCal(); });
}

// Instrument_Measure calls this when the instrument is not yet calibrated and gives up on 0, so 0
// has to keep meaning failure.
int Calibrate(void) {
    return WithPortLock(0, [] { return g_instrument.Calibrate(); });
}

int CalibrateStep(const char* step) { return g_instrument.CalibrateStep(step); }

// Hands WithPortLock -1, where the other locked exports here hand it 0.
int GetCalStatus(void) {
    return WithPortLock(-1, [] { return g_instrument.GetCalStatus(); });
}

const char* GetCalMode(void) { return g_instrument.GetCalMode(); }

const char* GetCalSteps(void) { return g_instrument.GetCalSteps(); }

// Goes straight to the instrument without WithPortLock, as do the other one-line exports here.
int GetCalProgress(void) { return g_instrument.GetCalProgress(); }

int AbortCalibration(void) { return g_instrument.AbortCalibration(); }

const char* GetCalibrationStandard(void) { return "OTHER"; }

}  // extern "C"
