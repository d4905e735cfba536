// The constants of the instrument model this driver serves, and what each model can
// do. Written while the library loads (and by identification, under the port lock);
// read by anyone.
//
// Model facts live here and nowhere else: callers ask a trait of the current model
// code by name (ModelHasScreens(g_modelProfile.modelCode)) and never compare the
// code with a number. Every trait answers for any code, one without a row included,
// so a code changed by identification follows the same rules.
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
    // The items of its configuration code, in their order; null: the model has no
    // configuration code (FormatConfigCode writes an empty one).
    const char* configLetters;
    // The ";"-separated names GetAvailableSettings lists.
    const char* availableSettings;
    // The resource id of its configuration dialog; 0: it has none.
    int dialogTemplate;
};
const ModelRow* FindModelRow(int modelCode);

constexpr int kWavelengthCount = 31;
constexpr int kFirstWavelength = 400;
constexpr int kWavelengthStep = 10;
constexpr const char* kModelString = "Zu47VE+ZUZ";
constexpr int kModelCode = 197;

// The model code that the start of a reported model names, for the family check of
// the older interface: "DM47UV" 497, "DM47" 197, "DM45" 191, "DM44" 188, "DM43RZ" 185,
// case ignored, first match in that order; 0 for none.
int FamilyModelCode(const std::string& reportedModel);

// "SPIN" for 0, "SPEX" for 1.
const char* SpectralSetName(int index);

// ---- traits by model code ----

// 0 stands for no model.
bool ModelCodeSet(int modelCode);

// Identification and connect.
// Takes the reported model word as its model string and stops there (1373).
bool ModelAdoptsReportedName(int modelCode);
// Identification ends after the model check: no aperture, profiling or name
// queries, no preparation at connect and no service record (185, 1373).
bool ModelHasShortIdentification(int modelCode);
// Runs a status thread once connected (every model but 1373).
bool ModelRunsStatusThread(int modelCode);
// The aperture follows from the reported model rather than the instrument (158, 161).
bool ModelHasFixedAperture(int modelCode);
// The full refresh asks the instrument for its aperture (497).
bool ModelQueriesApertureOnRefresh(int modelCode);
// The family identification of the older interface also takes this model's own
// default configuration code (497).
bool ModelTakesOwnDefaultConfigCode(int modelCode);

// Screens, parameters and settings.
// Screens the driver switches: SetScreen, SetNormalMode, calibration (from 185).
bool ModelHasScreens(int modelCode);
// The larger configuration code and the parameters A, S, P, C, I, H, the colour
// spaces and illuminants and the metamerism pairs on the instrument (from 185).
bool ModelHasExtendedParameters(int modelCode);
// A choice of trigger (pressure, button, both, software); below, only button or
// software, and calibration switches to software reading itself (from 155).
bool ModelHasTriggerChoice(int modelCode);
// A connection other than USB may be chosen (from 155).
bool ModelHasConnectionChoice(int modelCode);
// The connection choices list the paired Bluetooth instruments (from 158).
bool ModelListsBluetoothDevices(int modelCode);
// GetOption reads Sample_Storage from the stored code (from 155).
bool ModelReportsSampleStorage(int modelCode);
// Sample storage on the instrument: GetSettingOptions offers it (from 188).
bool ModelHasSampleStorage(int modelCode);
// The UV models: lamp interval, UV calibration, UV lamp mode (item U), the
// interpreter's "uvtarget" (134, 497).
bool ModelHasUv(int modelCode);
// The Measurement_Mode option: GetOption reads it, the defaults set it (134, 197, 497).
bool ModelHasMeasurementMode(int modelCode);
// The configuration dialog shows only the first five colour spaces (188).
bool ModelShowsFewColorSpaces(int modelCode);

// Jobs.
// The compiled job file is a text script of commands; else binary records (191, 197, 497).
bool ModelCompilesTextJobs(int modelCode);
// A job's lamp mode comes from its [Header] rather than the instrument (299).
bool ModelTakesJobLampModeFromHeader(int modelCode);

// Row columns: the items of the configuration code ("" without a row or code), the
// GetAvailableSettings list ("" without a row), the dialog template (0 without one).
const char* ModelConfigLetters(int modelCode);
const char* ModelAvailableSettings(int modelCode);
int ConfigDialogTemplate(int modelCode);
