// Exports that answer from the driver's own state: version, errors, language, the
// unsupported scan functions, the model limits and the reference placeholders.
#include "control/model_profile.h"
#include "base/language.h"
#include "base/log.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

const char* GetInterfaceVersion(void) { return "1.2"; }

int GetLastErrorCode(void) { return LastErrorCode(); }

const char* GetLastErrorString(void) { return LastErrorText(); }

int SetLanguage(unsigned short languageId) { return SetLanguageId(languageId); }

// Skins are not supported; kept for hosts that call it.
void EnableSkin(int) {}

int GetMaxJobs(void) { return g_modelProfile.maxJobs; }

int GetMaxReferences(void) { return g_modelProfile.maxReferences; }

int GetStoredReferences(void) {
    return WithPortLock(0, [] { return 0; });
}

int SetCurrentReference(int) {
    return WithPortLock(0, [] { return 1; });
}

const char* GetRefName(void) { return ""; }
const char* GetRefID(void) { return nullptr; }
float GetRefValue(int, int) { return 0.0f; }
int GetRefToleranceCount(void) { return 0; }
int SetCurrentTolerance(int) { return 0; }
const char* GetTolType(void) { return ""; }
const char* GetTolAngle(void) { return ""; }
const char* GetTolPrimaryIllumObs(void) { return ""; }
const char* GetTolSecondaryIllumObs(void) { return ""; }
float GetTolValue(int) { return 0.0f; }

int ScanIsSupported(void) { return 0; }
int ScanConfig(int, float) { return 0; }
int ScanStart(void) { return 0; }
int ScanAbort(void) { return 0; }
int ScanGetStatus(void) { return -1; }
int ScanGetCount(void) { return -1; }
const char* ScanGetData(int, int) { return ""; }

}  // extern "C"
