// Storing and applying the configuration code: the keywords, the merge into the
// settings file and the exact commands the instrument receives.
#include <optional>

#include "base/error_codes.h"
#include "include/spectro_driver.h"
#include "test_settings_fixture.h"

namespace {

// A complete code for model 197 with all eleven items. B0 and N1 differ from that model's defaults
// B2 and N0, so a result that keeps them shows that the stored code was merged and not replaced by
// the default.
constexpr const char* kFull197 = "M0.A1.S0.B0.T1.P2.C1.I9.H0.U0.N1";

using ConfigurationTest = InstrumentFixture;

TEST_F(ConfigurationTest, GetConfigurationReadsTheStoredCodeOrTheModelDefault) {
    EXPECT_STREQ(GetConfiguration(), "M0.B2.T1.N0.S0");
    Store("Config", "M1.B1");
    EXPECT_STREQ(GetConfiguration(), "M1.B1");
    // Longer than the limit: only the first 99 of the 120 characters come back.
    Store("Config", std::string(120, 'B'));
    EXPECT_EQ(std::string(GetConfiguration()), std::string(99, 'B'));
}

TEST_F(ConfigurationTest, KeywordsSwitchAndTouchNothingElse) {
    ConnectSim();
    g_messageBoxes = 1;
    g_instrument.links.polling = 1;
    // The rows depend on their order, because the state is carried from one to the next: SHOWUI
    // has to undo HIDEUI, and START_POLL has to undo STOP_POLL. Checking both values in each row
    // shows that a keyword leaves the other one alone.
    const struct {
        const char* keyword;
        int messageBoxes, polling;
    } cases[] = {
        {"HIDEUI", 0, 1}, {"SHOWUI", 1, 1}, {"STOP_POLL", 1, 0}, {"START_POLL", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetConfiguration(c.keyword), 1) << c.keyword;
        EXPECT_EQ(g_messageBoxes.load(), c.messageBoxes) << c.keyword;
        EXPECT_EQ(g_instrument.links.polling.load(), c.polling) << c.keyword;
    }
    EXPECT_EQ(Stored("Config"), "<missing>");
    EXPECT_TRUE(Sent().empty()) << Lines(Sent());

    // In lower case it is a code without items: stored in normal form, nothing sent.
    Store("Config", "B1.T2");
    EXPECT_EQ(SetConfiguration("hideui"), 1);
    EXPECT_EQ(g_messageBoxes.load(), 1);
    // B1 and T2 survive and the missing items are filled in. N becomes 1 here, unlike the N0 that
    // results when no code is stored at all.
    EXPECT_EQ(Stored("Config"), "M0.A1.S0.B1.T2.P2.C1.I9.H0.U0.N1");
    EXPECT_TRUE(Sent().empty()) << Lines(Sent());
}

// One call of SetConfiguration: params is what the instrument holds beforehand, sent is the
// complete list of commands expected in order, and storedAfter is the code in the settings file
// afterwards.
struct ApplyCase {
    const char* name;
    int model;
    const char* stored;
    std::vector<std::pair<const char*, const char*>> params;
    const char* refused;  // glob of the command the instrument refuses, or null
    const char* code;     // null: apply the stored code
    int result;
    std::vector<std::string> sent;
    const char* storedAfter;
};

TEST_F(ConfigurationTest, AppliesExactlyTheItemsInOrderAndStopsAtTheFirstFailure) {
    // Only items named in the given code are sent; the others are merely kept in the file. Most
    // are read first and set only if they differ, while volume, lamp mode and profiling are set
    // without a read. The trigger is shifted by one on the instrument: T2 is sent as 3, T0 as 1,
    // and T3 wraps round to 0. On the short form model, A4, S1 and C5 are neither stored nor sent.
    const std::vector<ApplyCase> cases = {
        {"trigger differs", 197, kFull197, {{"MeasTriggerMode", "2"}}, nullptr, "T2", 1,
         {"Param Get MeasTriggerMode", "Param Set MeasTriggerMode 3"}, "M0.A1.S0.B0.T2.P2.C1.I9.H0.U0.N1"},
        {"trigger already set", 197, kFull197, {{"MeasTriggerMode", "3"}}, nullptr, "T2", 1,
         {"Param Get MeasTriggerMode"}, "M0.A1.S0.B0.T2.P2.C1.I9.H0.U0.N1"},
        {"volume is always sent", 197, kFull197, {{"VolumeLevel", "1"}}, nullptr, "B1", 1,
         {"Param Set VolumeLevel 1"}, "M0.A1.S0.B1.T1.P2.C1.I9.H0.U0.N1"},
        {"profiling other than 1 disables", 197, kFull197, {}, nullptr, "N5", 1,
         {"Vadaveda set disabled"}, "M0.A1.S0.B0.T1.P2.C1.I9.H0.U0.N1"},
        {"profiling on", 197, kFull197, {}, nullptr, "N1", 1, {"Vadaveda set enabled"}, kFull197},
        {"UV model lamp", 497, kFull197, {}, nullptr, "U3", 1,
         {"Param Set MeasLampMode 1", "Param Set UVSetting 2"}, "M0.A1.S0.B0.T1.P2.C1.I9.H0.U3.N1"},
        {"UV model tungsten", 497, kFull197, {}, nullptr, "U0", 1, {"Param Set MeasLampMode 0"}, kFull197},
        {"lamp ignored off the UV models", 197, kFull197, {}, nullptr, "U3", 1, {},
         "M0.A1.S0.B0.T1.P2.C1.I9.H0.U3.N1"},
        {"short form model", 158, "M0.B2.T0.N0", {{"MeasTriggerMode", "2"}}, nullptr, "M1.A4.S1.C5.T3", 1,
         {"Param Get MeasTriggerMode", "Param Set MeasTriggerMode 0"}, "M1.B2.T3.N0"},
        {"item value is two characters", 197, kFull197, {{"ColorSpace", "1"}}, nullptr, "C100", 1,
         {"Param Get ColorSpace", "Param Set ColorSpace 10"}, kFull197},
        {"null applies the stored code", 197, "M0.A2.S1.B1.T0.P1.C3.I4.H1.U0.N0",
         {{"MeasAverageNum", "1"}, {"AllowSampleStore", "0"}, {"MeasTriggerMode", "2"}, {"PowerManagement", "0"},
          {"ColorSpace", "3"}, {"IllumObs", "9"}, {"Handedness", "0"}},
         nullptr, nullptr, 1,
         {"Param Get MeasAverageNum", "Param Set MeasAverageNum 2", "Param Get AllowSampleStore",
          "Param Set AllowSampleStore 1", "Param Set VolumeLevel 1", "Param Get MeasTriggerMode",
          "Param Set MeasTriggerMode 1", "Param Get PowerManagement", "Param Set PowerManagement 1",
          "Param Get ColorSpace", "Param Get IllumObs", "Param Set IllumObs 4", "Param Get Handedness",
          "Param Set Handedness 1", "Vadaveda set disabled"},
         "M0.A2.S1.B1.T0.P1.C3.I4.H1.U0.N0"},
        {"a Get fails on the third item", 197, kFull197, {{"MeasAverageNum", "1"}, {"AllowSampleStore", "0"}},
         "Param Get MeasTriggerMode", "A2.S1.T0.P1", 0,
         {"Param Get MeasAverageNum", "Param Set MeasAverageNum 2", "Param Get AllowSampleStore",
          "Param Set AllowSampleStore 1", "Param Get MeasTriggerMode"},
         "M0.A2.S1.B0.T0.P1.C1.I9.H0.U0.N1"},
        {"a refused Set stops", 197, kFull197, {{"ColorSpace", "1"}}, "Param Set ColorSpace*", "C5.H1", 0,
         {"Param Get ColorSpace", "Param Set ColorSpace 5"}, "M0.A1.S0.B0.T1.P2.C5.I9.H1.U0.N1"},
    };
    ConnectSim();
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseModel(c.model);
        Store("Config", c.stored);
        // Starts the case with an empty command log, which the exact comparison below needs. The
        // parameters and the refusal are set up after it so that they belong to this case.
        sim_.Reset();
        SetParams(c.params);
        if (c.refused) sim_.Arm(sim::Fault::Matching(c.refused).Status(sim::kStatusBadArgument));
        EXPECT_EQ(SetConfiguration(c.code), c.result);
        EXPECT_EQ(Sent(), c.sent) << Lines(Sent());
        // The merged code is stored in full even when a command fails. With A2.S1.T0.P1 the read
        // of the trigger is refused, yet T0 and P1 are both in the file.
        EXPECT_EQ(Stored("Config"), c.storedAfter);
        if (c.result == 0) {
            EXPECT_EQ(LastErrorCode(), sim::kStatusBadArgument);
        }
        // A refused command is an error of that call only and does not drop the connection.
        EXPECT_TRUE(g_instrument.IsConnected());
    }
}

TEST_F(ConfigurationTest, WithoutAnInstrumentTheCodeIsOnlyStored) {
    EXPECT_EQ(SetConfiguration("C5"), 1);
    EXPECT_EQ(Stored("Config"), "M0.A1.S0.B2.T1.P2.C5.I9.H0.U0.N0");
    // Null means the code already stored, so the second call changes nothing in the file.
    EXPECT_EQ(SetConfiguration(nullptr), 1);
    EXPECT_EQ(Stored("Config"), "M0.A1.S0.B2.T1.P2.C5.I9.H0.U0.N0");
    EXPECT_EQ(sim_.CommandsReceived(), 0u);

    // A model without a form stores an empty code.
    UseModel(1373);
    EXPECT_EQ(SetConfiguration("B1"), 1);
    EXPECT_EQ(Stored("Config"), "");
}

TEST_F(ConfigurationTest, ALongCodeIsCutToTheStoredLength) {
    ConnectSim();
    // The B item lies past character 99: neither stored nor sent.
    const std::string code = "T2" + std::string(98, '.') + "B1";
    // T2 and the 98 dots make 100 characters, so B1 starts at the 101st. The cut at 99 removes it,
    // and the empty items between the dots are ignored.
    EXPECT_EQ(SetConfiguration(code.c_str()), 1);
    // B keeps its default 2, which shows that the cut is made before the merge and not only before
    // sending.
    EXPECT_EQ(Stored("Config"), "M0.A1.S0.B2.T2.P2.C1.I9.H0.U0.N0");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Param Get MeasTriggerMode", "Param Set MeasTriggerMode 3"}))
        << Lines(Sent());
}

}  // namespace
