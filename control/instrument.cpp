#include "control/instrument.h"

#include "control/model_profile.h"
#include "base/language.h"
#include "base/module_state.h"
#include "base/text_util_ansi.h"
#include "ui/message_box.h"

namespace {

const char* const kIllumObsNames[] = {
    "A/2",    "A/10",   "C/2",   "C/10",   "D50/2", "D50/10", "D55/2", "D55/10",
    "D65/2",  "D65/10", "D75/2", "D75/10", "F2/2",  "F2/10",  "F7/2",  "F7/10",
    "F8/2",   "F8/10",  "F10/2", "F10/10", "F11/2", "F11/10", "F12/2", "F12/10",
};

const char* const kToleranceKinds[][2] = {
    {"L*A*B*", "dLab"}, {"LAB", "dHunterLab"}, {"L*C*H*", "dLCH"}, {"DE*", "dELab"},
    {"DECMC", "dEcmc"}, {"DE94", "dE94"},       {"DE00", "dE2000"},
};

const char* const kSettingKeys[] = {
    "connection_method", "reading_mode", "measurement_area", "vadaveda",
    "transform",         "measurement_mode", "sample_storage",
};

std::wstring ModelBoxCaption() { return WidenAnsi(g_modelProfile.modelString); }

}  // namespace

std::wstring (*const g_driverBoxCaption)() = ModelBoxCaption;

CInstrument::CInstrument() {
    measurement.spectral = new SpectralBuffer;
    for (unsigned char i = 0; i < sizeof kIllumObsNames / sizeof kIllumObsNames[0]; ++i)
        maps.illumObsMap[kIllumObsNames[i]] = i;
    for (const auto& kind : kToleranceKinds) maps.toleranceKindMap[kind[0]] = kind[1];
    for (int i = 0; i < static_cast<int>(sizeof kSettingKeys / sizeof kSettingKeys[0]); ++i)
        maps.settingKeyMap[kSettingKeys[i]] = i;
}

// The spectral buffer goes first; the members then go in reverse order. The links
// close themselves where their classes do (the kernel-driver link does not: the
// disconnect at unload has closed it).
CInstrument::~CInstrument() {
    // The library's unload has disconnected already. A program that links the driver
    // statically has not: its globals are destroyed while its other threads still
    // run, so the status thread must end before the members it uses go away.
    StopStatusThread();
    delete measurement.spectral;
    measurement.spectral = nullptr;
}

std::string CInstrument::SharedText(const std::string& text) {
    CriticalSectionLock lock(sharedTextLock_);
    return text;
}

void CInstrument::SetSharedText(std::string& text, std::string value) {
    CriticalSectionLock lock(sharedTextLock_);
    text = std::move(value);
}

void CInstrument::LoadModelProfile() {
    g_modelProfile.modelString = kModelString;
    g_modelProfile.modelCode = kModelCode;
    const ModelRow* row = FindModelRow(g_modelProfile.modelCode);
    if (!row) return;
    g_modelProfile.angleCount = row->angleCount;
    measurement.angleCount = row->angleCount;
    g_modelProfile.wavelengthCount = kWavelengthCount;
    g_modelProfile.maxReferences = row->maxReferences;
    g_modelProfile.maxJobs = row->maxJobs;
    g_modelProfile.defaultConfigCode = row->defaultConfigCode;
    std::string path = g_moduleFolder + "\\" + row->languageFile;
    // The folder's narrow name is in the system code page, like every ANSI path.
    g_languageFilePath = WidenAnsi(path);
    maps.angleMap.clear();
    for (int i = 0; i < row->angleCount; ++i) maps.angleMap[SpectralSetName(i)] = static_cast<unsigned char>(i);
}
