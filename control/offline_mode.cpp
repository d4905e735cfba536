// The instrument's offline mode: it picks standards and stores samples on its own.
#include "control/instrument.h"
#include "control/model_profile.h"

int CInstrument::SetOfflineMode() {
    if (RunSettingCommand("Param Set AllowStdAuto 1") != 0) return 0;
    if (RunSettingCommand("Param Set AllowSampleStore 1") != 0) return 0;
    // The screen is a courtesy to the operator; the mode is set either way.
    SetScreen(g_modelProfile.maxJobs >= 1 && jobs.onlyProjects == 0 ? "JOBS" : "MEASURE");
    return 1;
}
