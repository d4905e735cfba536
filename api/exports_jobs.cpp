// Job and standards exports.
#include "control/instrument.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"
#include "jobs/job_queue.h"

extern "C" {

// The lambda captures the pointer, not the text, so `path` must stay valid until the call returns.
int AddJob(const char* path) {
    return WithPortLock(0, [path] { return g_jobQueue.AddJob(path); });
}

int TransmitJobs(void) {
    return WithPortLock(0, [] { return g_jobQueue.TransmitJobs(); });
}

int ClearJobs(void) {
    return WithPortLock(0, [] { return g_jobQueue.ClearJobs(); });
}

// GetStoredReferences answers 0 whatever this call does.
int ClearReferences(void) {
    return WithPortLock(0, [] { return g_jobQueue.ClearReferences(); });
}

}  // extern "C"
