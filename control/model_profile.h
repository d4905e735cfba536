// The constants of the instrument model this driver serves. Written while the
// library loads (and by identification, under the port lock); read by anyone.
#pragma once

#include <atomic>
#include <string>

struct ModelProfile {
    std::string modelString;
    std::atomic<int> modelCode{0};
    int angleCount = 0;
    int wavelengthCount = 0;
    int maxReferences = 0;
    int maxJobs = 0;
    std::string defaultConfigCode;
};

extern ModelProfile g_modelProfile;

// One row of the per-model table; null for a code without a row.
struct ModelRow {
    int modelCode;
    int angleCount;
    int maxReferences;
    int maxJobs;
    const char* defaultConfigCode;
    const char* languageFile;
};
const ModelRow* FindModelRow(int modelCode);

constexpr int kWavelengthCount = 31;
constexpr int kFirstWavelength = 400;
constexpr int kWavelengthStep = 10;
constexpr const char* kModelString = "Zu47VE+ZUZ";
constexpr int kModelCode = 197;

// "SPIN" for 0, "SPEX" for 1.
const char* SpectralSetName(int index);
