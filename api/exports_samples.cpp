// Stored-sample exports.
#include "control/instrument.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"
#include "jobs/job_queue.h"

extern "C" {

// Goes through the job queue, while the other sample exports ask the instrument object.
int ClearSamples(void) {
    return WithPortLock(0, [] { return g_jobQueue.ClearSamples(); });
}

int GetSampleCount(void) {
    return WithPortLock(0, [] { return g_instrument.GetSampleCount(); });
}

// The index is passed on as given, with no range check at this level.
int SetCurrentSample(int index) {
    return WithPortLock(0, [index] { return g_instrument.SetCurrentSample(index); });
}

// From here down the getters call the instrument without WithPortLock, unlike GetSampleCount and
// SetCurrentSample, so a host can call them without this layer waiting for the port.
int GetSampleTagCount(void) { return g_instrument.GetSampleTagCount(); }

const char* GetSampleTag(int index) { return g_instrument.GetSampleTag(index); }

float GetSampleData(int set, int index) { return g_instrument.GetSampleData(set, index); }

const char* GetSampleReference(void) { return g_instrument.GetSampleReference(); }

int* GetSampleDateTime(void) { return g_instrument.GetSampleDateTime(); }

const char* GetSampleGroup(void) { return g_instrument.GetSampleGroup(); }

const char* GetSampleAttributes(void) { return g_instrument.GetSampleAttributes(); }

}  // extern "C"
