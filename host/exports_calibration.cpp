// Calibration exports.
#include "host/export_support.h"
#include "host/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

// The first 0 is the result when the lock is not obtained in time, the second when there is no
// connection.
int WhiteCal(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int BlackCal(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int Calibrate(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int CalibrateStep(const char*) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

// Fails with -1 because 0 is the answer for a calibrated instrument.
int GetCalStatus(void) {
    return WithPortLock(-1, [] { return NotConnected(-1); });
}

const char* GetCalMode(void) { return "Unknown"; }

const char* GetCalSteps(void) { return ""; }

// Reads the process-wide last error, so a failure recorded by another export in between shows up
// here too.
int GetCalProgress(void) { return GetLastErrorCode(); }

int AbortCalibration(void) { return 1; }

const char* GetCalibrationStandard(void) { return "OTHER"; }

}  // extern "C"
