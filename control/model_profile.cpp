/*
 * Answers what an instrument model is and can do from its numeric code alone. Two sources feed the
 * answers: a table of per-model constants, searched by FindModelRow and read through the accessors
 * at the end, and trait predicates that compare the code with thresholds or single codes and skip
 * the table. A code without a row therefore still gets trait answers, while the accessors fall
 * back to an empty string or 0. The tables are constant, and no function keeps state between
 * calls.
 */
#include "control/model_profile.h"

#include "base/text_util.h"

namespace {

constexpr const char* kSmallLetters = "MBTN";
constexpr const char* kSmallUvLetters = "MBTNU";
constexpr const char* kLargeLetters = "MASBTPCIHUN";

constexpr const char* kSmallSettings = "Connection_Method;Reading_Mode;Measurement_Area;Vadaveda;Transform";
constexpr const char* kSmallUvSettings =
    "Connection_Method;Reading_Mode;Measurement_Area;Measurement_Mode;Vadaveda;Transform";
constexpr const char* kScreenOnlySettings = "Connection_Method;Reading_Mode;Measurement_Area";
constexpr const char* kLargeSettings =
    "Connection_Method;Reading_Mode;Measurement_Area;Vadaveda;Transform;Sample_Storage";
constexpr const char* kLargeUvSettings =
    "Connection_Method;Reading_Mode;Measurement_Area;Measurement_Mode;Vadaveda;Transform;Sample_Storage";

constexpr int kSmallDialog = 118;
constexpr int kFixedApertureDialog = 111;
constexpr int kLargeDialog = 109;

// Columns follow the field order of ModelRow, so a new field there shifts the initialisers here.
// The 497 row, for example, reads as 2 angles, 1000 references and 20 jobs. Codes must stay
// unique, since the search stops at the first match.
const ModelRow kRows[] = {
    {128, 1, 0, 0, "M0.B2.T1.N0", "Hw9100.wqt", kSmallLetters, kSmallSettings, kSmallDialog},
    {131, 2, 0, 0, "M0.B2.T1.N0", "Hw9100.wqt", kSmallLetters, kSmallSettings, kSmallDialog},
    {134, 2, 0, 0, "M0.B2.T1.N0.U0", "Hw9100.wqt", kSmallUvLetters, kSmallUvSettings, kSmallDialog},
    {158, 1, 0, 0, "M0.B2.T0.N0", "Hw28.wqt", kSmallLetters, kSmallSettings, kFixedApertureDialog},
    {161, 2, 0, 0, "M0.B2.T0.N0", "Hw28.wqt", kSmallLetters, kSmallSettings, kFixedApertureDialog},
    {185, 2, 0, 0, "M0.B2.T1.N0.S0", "Dm47.wqt", kLargeLetters, kScreenOnlySettings, kLargeDialog},
    {188, 1, 0, 0, "M0.B2.T1.N0", "Dm47.wqt", kLargeLetters, kLargeSettings, kLargeDialog},
    {191, 2, 1000, 0, "M0.B2.T1.N0.S0", "Dm47.wqt", kLargeLetters, kLargeSettings, kLargeDialog},
    {197, 2, 1000, 20, "M0.B2.T1.N0.S0", "Dm47.wqt", kLargeLetters, kLargeSettings, kLargeDialog},
    {497, 2, 1000, 20, "M0.B2.T1.N0.S0.U0", "Dm47.wqt", kLargeLetters, kLargeUvSettings, kLargeDialog},
    {1373, 1, 0, 0, "M0.B2.T1.N0", "Hw9100.wqt", nullptr, "", 0},
};

const char* const kSetNames[] = {"SPIN", "SPEX"};

// The thresholds by which the model codes rank: the traits below compare with these
// only, so every code, one without a row too, gets the same answers as before.
constexpr int kFirstWithTriggerChoice = 155;
constexpr int kFirstWithBluetoothList = 158;
constexpr int kFirstWithScreens = 185;
constexpr int kFirstWithSampleStorage = 188;

constexpr int kUvSmall = 134;
constexpr int kFixedApertureSmall = 158;
constexpr int kFixedApertureLarge = 161;
constexpr int kScreenOnly = 185;
constexpr int kFewColorSpaces = 188;
constexpr int kReferencesOnly = 191;
constexpr int kStandard = 197;
constexpr int kUvLarge = 497;
// Has no row in kRows: for 299 the trait below answers true while FindModelRow gives null.
constexpr int kJobHeaderLamp = 299;
constexpr int kReportedName = 1373;

}  // namespace

// Callers must test for null. The rows are static, so a returned pointer stays valid.
const ModelRow* FindModelRow(int modelCode) {
    for (const ModelRow& row : kRows) {
        if (row.modelCode == modelCode) return &row;
    }
    return nullptr;
}

// The order of the prefixes decides: "DM47UV" must come before "DM47", or a reported "dm47uv"
// would match the shorter one and give 197 instead of 497.
int FamilyModelCode(const std::string& reportedModel) {
    static const struct {
        const char* prefix;
        int code;
    } kFamily[] = {{"DM47UV", 497}, {"DM47", 197}, {"DM45", 191}, {"DM44", 188}, {"DM43RZ", 185}};
    for (const auto& entry : kFamily)
        if (StartsWithIgnoringCase(reportedModel, entry.prefix)) return entry.code;
    return 0;
}

// The bounds are fixed numbers and must change together with kSetNames; any other index gives an
// empty string, not null.
const char* SpectralSetName(int index) {
    if (index < 0 || index > 1) return "";
    return kSetNames[index];
}

bool ModelCodeSet(int modelCode) { return modelCode != 0; }

bool ModelAdoptsReportedName(int modelCode) { return modelCode == kReportedName; }

bool ModelHasShortIdentification(int modelCode) { return modelCode == kScreenOnly || modelCode == kReportedName; }

// Excludes a single code, so it is true for 0 and for codes without a row.
bool ModelRunsStatusThread(int modelCode) { return modelCode != kReportedName; }

bool ModelHasFixedAperture(int modelCode) {
    return modelCode == kFixedApertureSmall || modelCode == kFixedApertureLarge;
}

bool ModelQueriesApertureOnRefresh(int modelCode) { return modelCode == kUvLarge; }

bool ModelTakesOwnDefaultConfigCode(int modelCode) { return modelCode == kUvLarge; }

// A rank test, so 1373 passes it too, although its row has no configuration letters, settings or
// dialog; 0 fails it.
bool ModelHasScreens(int modelCode) { return modelCode >= kFirstWithScreens; }

bool ModelHasExtendedParameters(int modelCode) { return modelCode >= kFirstWithScreens; }

bool ModelHasTriggerChoice(int modelCode) { return modelCode >= kFirstWithTriggerChoice; }

bool ModelHasConnectionChoice(int modelCode) { return modelCode >= kFirstWithTriggerChoice; }

bool ModelListsBluetoothDevices(int modelCode) { return modelCode >= kFirstWithBluetoothList; }

// Starts lower than ModelHasSampleStorage: codes 155 to 187 answer true here and false there.
bool ModelReportsSampleStorage(int modelCode) { return modelCode >= kFirstWithTriggerChoice; }

bool ModelHasSampleStorage(int modelCode) { return modelCode >= kFirstWithSampleStorage; }

bool ModelHasUv(int modelCode) { return modelCode == kUvSmall || modelCode == kUvLarge; }

bool ModelHasMeasurementMode(int modelCode) { return ModelHasUv(modelCode) || modelCode == kStandard; }

bool ModelShowsFewColorSpaces(int modelCode) { return modelCode == kFewColorSpaces; }

bool ModelCompilesTextJobs(int modelCode) {
    return modelCode == kReferencesOnly || modelCode == kStandard || modelCode == kUvLarge;
}

bool ModelTakesJobLampModeFromHeader(int modelCode) { return modelCode == kJobHeaderLamp; }

// Two cases end in "": no row at all, and a row whose letters are null, as for 1373. Callers
// therefore never get null.
const char* ModelConfigLetters(int modelCode) {
    const ModelRow* row = FindModelRow(modelCode);
    return row && row->configLetters ? row->configLetters : "";
}

const char* ModelAvailableSettings(int modelCode) {
    const ModelRow* row = FindModelRow(modelCode);
    return row ? row->availableSettings : "";
}

int ConfigDialogTemplate(int modelCode) {
    const ModelRow* row = FindModelRow(modelCode);
    return row ? row->dialogTemplate : 0;
}
