// The model traits: each answers as the driver's rules say for every model code, the
// codes without a row included, since identification may set any code.
#include <gtest/gtest.h>

#include <string>

#include "control/model_profile.h"

namespace {

// Codes on both sides of the limits are listed, such as 154 and 155, so a limit moved by one
// shows. The "from" traits go by number alone: 200 answers true to them although it has no columns
// in the row test below.
TEST(ModelProfile, TraitsFollowTheRulesForEveryCode) {
    struct Case {
        int code;
        bool screens;         // from 185, as are the extended parameters
        // One column stands for three functions, which must keep the same limit of 155. If one of
        // them gets a limit of its own, it needs its own column.
        bool triggerChoice;   // from 155, as are the connection choice and the stored S
        bool bluetoothList;   // from 158
        bool sampleStorage;   // from 188
        bool uv;              // 134, 497
        // Wider than uv: 197 has the mode but no UV.
        bool measurementMode; // 134, 197, 497
        bool fixedAperture;   // 158, 161
        bool shortIdentification;  // 185, 1373
        bool textJobs;        // 191, 197, 497
    } cases[] = {
        {0, false, false, false, false, false, false, false, false, false},
        {128, false, false, false, false, false, false, false, false, false},
        {131, false, false, false, false, false, false, false, false, false},
        {134, false, false, false, false, true, true, false, false, false},
        {154, false, false, false, false, false, false, false, false, false},
        {155, false, true, false, false, false, false, false, false, false},
        {158, false, true, true, false, false, false, true, false, false},
        {161, false, true, true, false, false, false, true, false, false},
        {185, true, true, true, false, false, false, false, true, false},
        {188, true, true, true, true, false, false, false, false, false},
        {191, true, true, true, true, false, false, false, false, true},
        {197, true, true, true, true, false, true, false, false, true},
        {200, true, true, true, true, false, false, false, false, false},
        {497, true, true, true, true, true, true, false, false, true},
        {1373, true, true, true, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModelHasScreens(c.code), c.screens) << c.code;
        EXPECT_EQ(ModelHasExtendedParameters(c.code), c.screens) << c.code;
        EXPECT_EQ(ModelHasTriggerChoice(c.code), c.triggerChoice) << c.code;
        EXPECT_EQ(ModelHasConnectionChoice(c.code), c.triggerChoice) << c.code;
        EXPECT_EQ(ModelReportsSampleStorage(c.code), c.triggerChoice) << c.code;
        EXPECT_EQ(ModelListsBluetoothDevices(c.code), c.bluetoothList) << c.code;
        EXPECT_EQ(ModelHasSampleStorage(c.code), c.sampleStorage) << c.code;
        EXPECT_EQ(ModelHasUv(c.code), c.uv) << c.code;
        EXPECT_EQ(ModelHasMeasurementMode(c.code), c.measurementMode) << c.code;
        EXPECT_EQ(ModelHasFixedAperture(c.code), c.fixedAperture) << c.code;
        EXPECT_EQ(ModelHasShortIdentification(c.code), c.shortIdentification) << c.code;
        EXPECT_EQ(ModelCompilesTextJobs(c.code), c.textJobs) << c.code;
        // 0 is the one code that counts as not set.
        EXPECT_EQ(ModelCodeSet(c.code), c.code != 0) << c.code;
    }
}

// Traits that exactly one model code has (or, negated, lacks).
TEST(ModelProfile, TraitsOfOneCode) {
    const struct {
        const char* name;
        // The traits are plain functions from code to bool, so one loop can call them through this
        // pointer.
        bool (*trait)(int);
        int onlyCode;
        // The status thread is the negated case: 1373 answers false, and the other codes, 0
        // included, answer true.
        bool has;  // what that one code answers; every other code answers the opposite
    } traits[] = {
        {"runs status thread", ModelRunsStatusThread, 1373, false},
        {"adopts reported name", ModelAdoptsReportedName, 1373, true},
        {"queries aperture on refresh", ModelQueriesApertureOnRefresh, 497, true},
        {"own default code", ModelTakesOwnDefaultConfigCode, 497, true},
        {"few colour spaces", ModelShowsFewColorSpaces, 188, true},
        {"job lamp mode from header", ModelTakesJobLampModeFromHeader, 299, true},
    };
    // Must hold the onlyCode of each trait above, or only the opposite answer gets checked. 299 is
    // here for the job lamp trait.
    const int codes[] = {0, 128, 131, 134, 154, 155, 158, 161, 185, 188, 191, 197, 200, 299, 497, 1373};
    for (const auto& t : traits) {
        for (int code : codes) {
            const bool isOnly = code == t.onlyCode;
            EXPECT_EQ(t.trait(code), isOnly ? t.has : !t.has) << t.name << " " << code;
        }
    }
}

// The start of the name decides, without regard to case. "DM47UV" also begins with "DM47", so the
// longer name has to win, or 497 would be taken for 197. A name that fits no family gives 0, the
// code for not set.
TEST(ModelProfile, FamilyModelCodesByReportedModel) {
    EXPECT_EQ(FamilyModelCode("DM47UV"), 497);
    EXPECT_EQ(FamilyModelCode("dm47uv_x"), 497);
    EXPECT_EQ(FamilyModelCode("DM47"), 197);
    EXPECT_EQ(FamilyModelCode("DM45B"), 191);
    EXPECT_EQ(FamilyModelCode("DM44"), 188);
    EXPECT_EQ(FamilyModelCode("DM43RZ"), 185);
    EXPECT_EQ(FamilyModelCode("DM43"), 0);
    EXPECT_EQ(FamilyModelCode("Zu47VE+ZUZ"), 0);
}

// The lists are compared as whole strings, so the order of the settings counts as well as their
// presence. Codes 0, 200 and 1373 have empty columns and template 0.
TEST(ModelProfile, RowColumnsByCode) {
    const std::string small = "Connection_Method;Reading_Mode;Measurement_Area;Vadaveda;Transform";
    // Measurement_Mode sits in the middle, before Vadaveda, so this list cannot be made by
    // appending to the small one.
    const std::string smallUv = "Connection_Method;Reading_Mode;Measurement_Area;Measurement_Mode;Vadaveda;Transform";
    // Sample_Storage goes last. 185 gets neither this list nor the small one, but a shorter list
    // that ends at Measurement_Area.
    const std::string large = small + ";Sample_Storage";
    const std::string largeUv = smallUv + ";Sample_Storage";
    struct Case {
        int code;
        std::string letters;
        std::string settings;
        int dialog;
    } cases[] = {
        {128, "MBTN", small, 118},
        {131, "MBTN", small, 118},
        {134, "MBTNU", smallUv, 118},
        {158, "MBTN", small, 111},
        {161, "MBTN", small, 111},
        {185, "MASBTPCIHUN", "Connection_Method;Reading_Mode;Measurement_Area", 109},
        {188, "MASBTPCIHUN", large, 109},
        {191, "MASBTPCIHUN", large, 109},
        {197, "MASBTPCIHUN", large, 109},
        {497, "MASBTPCIHUN", largeUv, 109},
        {1373, "", "", 0},
        {0, "", "", 0},
        {200, "", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModelConfigLetters(c.code), c.letters) << c.code;
        // The settings do not follow from the traits: 197 answers true to ModelHasMeasurementMode,
        // yet its list has no Measurement_Mode.
        EXPECT_EQ(ModelAvailableSettings(c.code), c.settings) << c.code;
        EXPECT_EQ(ConfigDialogTemplate(c.code), c.dialog) << c.code;
    }
}

}  // namespace
