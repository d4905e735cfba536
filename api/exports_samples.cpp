// Stored-sample exports.
#include "base/export_support.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

int ClearSamples(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int GetSampleCount(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int SetCurrentSample(int) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

int GetSampleTagCount(void) { return 0; }

const char* GetSampleTag(int) { return ""; }

float GetSampleData(int, int) { return -1.0f; }

const char* GetSampleReference(void) { return ""; }

int* GetSampleDateTime(void) {
    static int dateTime[6] = {};
    return dateTime;
}

const char* GetSampleGroup(void) { return ""; }

const char* GetSampleAttributes(void) { return ""; }

}  // extern "C"
