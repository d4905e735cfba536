#include "control/instrument.h"

#include "control/model_profile.h"
#include "host/language.h"
#include "host/module_state.h"

CInstrument::CInstrument() = default;

CInstrument::~CInstrument() = default;

void CInstrument::LoadModelProfile() {
    g_modelProfile.modelString = kModelString;
    g_modelProfile.modelCode = kModelCode;
    const ModelRow* row = FindModelRow(g_modelProfile.modelCode);
    if (!row) return;
    g_modelProfile.angleCount = row->angleCount;
    angleCount = row->angleCount;
    g_modelProfile.wavelengthCount = kWavelengthCount;
    g_modelProfile.maxReferences = row->maxReferences;
    g_modelProfile.maxJobs = row->maxJobs;
    g_modelProfile.defaultConfigCode = row->defaultConfigCode;
    std::string path = g_moduleFolder + "\\" + row->languageFile;
    g_languageFilePath.assign(path.begin(), path.end());
}

int CInstrument::IsConnected() { return 0; }

int CInstrument::Disconnect() { return 1; }
