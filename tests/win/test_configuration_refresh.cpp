// The status refresh (both forms) and Configure after its dialog.
#include <algorithm>

#include "control/settings_file.h"
#include "base/error_codes.h"
#include "include/spectro_driver.h"
#include "test_settings_fixture.h"
#include "dialogs/config_dialog.h"

namespace {

// Runs the refresh and Configure against the simulator. Tests of Configure put a small function in
// g_configDialog that returns a button id at once, so no window is needed and only the work before
// and after the dialog is exercised.
class RefreshTest : public InstrumentFixture {
protected:
    void TearDown() override {
        // The pointer is global. Without this, a replacement set by one test would still answer
        // for the dialog in the next.
        g_configDialog = RunConfigDialog;
        InstrumentFixture::TearDown();
    }
    // Sets the three flags behind the reply to the profiling query. The refresh turns that reply
    // into a state letter and the N item.
    void Profiling(bool loaded, bool enabled, bool expired) {
        sim_.Modify([&](sim::InstrumentState& s) {
            s.profiling.loaded = loaded;
            s.profiling.enabled = enabled;
            s.profiling.expired = expired;
        });
    }
};

TEST_F(RefreshTest, NeedsAConnection) {
    EXPECT_EQ(g_instrument.UpdateInsrumentStatus(1), 0);
    EXPECT_EQ(LastErrorCode(), 2250);
    EXPECT_STREQ(LastErrorText(), "Failed UpdateInsrumentStatus: Instrument not connected");
    // The refusal comes before any write, so a refresh without a connection leaves no code in the
    // file.
    EXPECT_EQ(Stored("Config"), "<missing>");
}

TEST_F(RefreshTest, FullFormReadsEverythingInOrder) {
    ConnectSim();
    sim_.Modify([](sim::InstrumentState& s) {
        s.allowedColorSpaces = "MI6172 LAB";
        s.allowedIllumObs = "D65/10 F12/10";
        s.transforms = {"TransformA", "Plastic", "Paint"};
        s.transform = "Paint";
    });
    // The values are chosen to differ from the defaults, for instance 4 for averaging where the
    // default code has A1, so an item that was not really read would show in the stored code.
    SetParams({{"MeasAverageNum", "4"}, {"PowerManagement", "3"}, {"ColorSpace", "7"}, {"IllumObs", "12"},
               {"Handedness", "1"}, {"Metamerism1", "9"}, {"Metamerism2", "23"}, {"VolumeLevel", "1"},
               {"MeasTriggerMode", "0"}, {"AllowSampleStore", "1"}});
    Profiling(true, true, true);
    Store("Connection", "Dize_4711");
    // Starts at 0 so that the 1 expected at the end can only come from the calibration query.
    g_instrument.calibration.calibrated = 0;

    EXPECT_EQ(g_instrument.UpdateInsrumentStatus(1), 1);
    // The order is part of the check: both lists first, then the parameters and transforms, and
    // calibration and profiling last.
    const std::vector<std::string> expected = {
        "ModelConfig Get AllowedColorSpaces", "ModelConfig Get AllowedIllumObs", "Param Get MeasAverageNum",
        "Param Get PowerManagement", "Param Get ColorSpace", "Param Get IllumObs", "Param Get Handedness",
        "Param Get Metamerism1", "Param Get Metamerism2", "Transform Get Names", "Transform Get Name",
        "Param Get VolumeLevel", "Param Get MeasTriggerMode", "Param Get AllowSampleStore", "CalStatus Get",
        "Vadaveda get state"};
    EXPECT_EQ(Sent(), expected) << Lines(Sent());
    // "MI" also matches "MI6172".
    EXPECT_EQ(Stored("AllowedColorSpaces"), "01000000000000000001100000");
    // Ones at positions 9 and 23, which are D65/10 and F12/10. The same numbering turns the two
    // metamerism values 9 and 23 into pair names below.
    EXPECT_EQ(Stored("AllowedIllumObs"), "000000000100000000000001");
    // U is not read on this model; the instrument's 0 is the software trigger T3.
    EXPECT_EQ(Stored("Config"), "M1.A4.S1.B1.T3.P3.C7.I12.H1.U-1.N1");
    EXPECT_EQ(g_instrument.settings.metamerismPair1, "D65/10");
    EXPECT_EQ(g_instrument.settings.metamerismPair2, "F12/10");
    // The list begins with OFF in place of the instrument's first name, TransformA; the other
    // names follow in their order.
    EXPECT_EQ(g_instrument.settings.transformList, "OFF;Plastic;Paint");
    EXPECT_EQ(g_instrument.settings.selectedTransform, "Paint");
    // All three profiling flags are set, and expired takes precedence over enabled.
    EXPECT_EQ(g_instrument.settings.profilingState.load(), 'E');
    EXPECT_EQ(g_instrument.calibration.calibrated.load(), 1);
}

TEST_F(RefreshTest, ProfilingStateFromTheWholeReply) {
    ConnectSim();
    // The letter depends on the words together, not on one alone: EMPTY gives B even though
    // ENABLED follows. N is 1 for the two replies that are both loaded and enabled, expired or
    // not.
    const struct {
        const char* reply;
        char letter;
        const char* n;
    } cases[] = {
        {"Vadaveda 0x0 LOADED ENABLED EXPIRED", 'E', "N1"},
        {"Vadaveda 0x0 LOADED ENABLED", 'N', "N1"},
        {"Vadaveda 0x0 EMPTY ENABLED", 'B', "N0"},
        {"Vadaveda 0x0 LOADED DISABLED", 'X', "N0"},
    };
    for (const auto& c : cases) {
        // Armed again in each round, because a fault is used up by the command it answers.
        sim_.Arm(sim::Fault::Matching("Vadaveda get state").Reply(c.reply));
        EXPECT_EQ(g_instrument.UpdateInsrumentStatus(0), 1) << c.reply;
        EXPECT_EQ(g_instrument.settings.profilingState.load(), c.letter) << c.reply;
        EXPECT_NE(Stored("Config").find(c.n), std::string::npos) << c.reply << " " << Stored("Config");
    }
}

TEST_F(RefreshTest, ShortFormKeepsTheItemsItDoesNotRead) {
    ConnectSim();
    Profiling(true, true, false);
    // Nearly all items differ from the defaults, so one that was reset instead of kept would be
    // noticed. Only N may change, from 0 to 1, since profiling is enabled above.
    Store("Config", "M1.A3.S1.B1.T2.P1.C5.I4.H1.U2.N0");
    // The driver's flag and the simulator are set to disagree, so the 0 expected below proves that
    // the value was read.
    g_instrument.calibration.calibrated = 1;
    sim_.Modify([](sim::InstrumentState& s) { s.calibration.calibrated = false; });

    EXPECT_EQ(g_instrument.UpdateInsrumentStatus(0), 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"CalStatus Get", "Vadaveda get state"})) << Lines(Sent());
    EXPECT_EQ(Stored("Config"), "M1.A3.S1.B1.T2.P1.C5.I4.H1.U2.N1");
    EXPECT_EQ(g_instrument.calibration.calibrated.load(), 0);
    EXPECT_EQ(g_instrument.settings.profilingState.load(), 'N');
}

TEST_F(RefreshTest, ShortFormOnAUvModelReadsTheLampMode) {
    // With the lamp mode at 1, U is the UV setting plus one, so setting 2 gives U3. With the lamp
    // mode at 0, U is 0 and the setting is not even asked for.
    const struct {
        const char* lampMode;
        const char* uvSetting;
        const char* failing;  // glob of a command that fails, or null
        std::vector<std::string> sent;
        const char* config;
    } cases[] = {
        {"1", "2", nullptr, {"CalStatus Get", "Vadaveda get state", "Param Get MeasLampMode", "Param Get UVSetting"},
         "M0.B1.T3.N0.U3"},
        {"0", "2", nullptr, {"CalStatus Get", "Vadaveda get state", "Param Get MeasLampMode"}, "M0.B1.T3.N0.U0"},
        // A failed read is no failure of the refresh; the stored U stays.
        {"1", "2", "Param Get UVSetting",
         {"CalStatus Get", "Vadaveda get state", "Param Get MeasLampMode", "Param Get UVSetting"}, "M0.B1.T3.N0.U1"},
    };
    UseModel(134);
    ConnectSim();
    for (const auto& c : cases) {
        sim_.Reset();
        SetParams({{"MeasLampMode", c.lampMode}, {"UVSetting", c.uvSetting}});
        if (c.failing) sim_.Arm(sim::Fault::Matching(c.failing).Status(sim::kStatusBadArgument));
        // Starts from U1, a value none of the successful reads gives, so a kept item can be told
        // from a newly read one. N1 turns to N0 in each case because profiling is off.
        Store("Config", "M0.B1.T3.N1.U1");
        EXPECT_EQ(g_instrument.UpdateInsrumentStatus(0), 1);
        EXPECT_EQ(Sent(), c.sent) << Lines(Sent());
        EXPECT_EQ(Stored("Config"), c.config);
    }
}

TEST_F(RefreshTest, TriggerModeIsReadBack) {
    UseModel(158);
    ConnectSim();
    // The reverse of the shift used when a code is applied: the T item is the instrument's value
    // minus one, and 0 wraps round to 3.
    const char* const cases[][2] = {{"0", "T3"}, {"1", "T0"}, {"2", "T1"}, {"3", "T2"}};
    for (const auto& c : cases) {
        SetParams({{"MeasTriggerMode", c[0]}});
        EXPECT_EQ(g_instrument.UpdateInsrumentStatus(1), 1);
        EXPECT_EQ(Stored("Config"), std::string("M0.B2.") + c[1] + ".N0") << c[0];
    }
    const std::vector<std::string> sent = Sent();
    // Counted over all four refreshes: the full form does not ask this model for its colour space
    // list.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("ModelConfig Get AllowedColorSpaces")), 0);
}

TEST_F(RefreshTest, ApertureOnModel497) {
    UseModel(497);
    ConnectSim();
    sim_.Modify([](sim::InstrumentState& s) { s.identity.aperture = "LARGE"; });
    EXPECT_EQ(g_instrument.UpdateInsrumentStatus(1), 1);
    // The instrument's LARGE is kept in mixed case, so code that compares the aperture has to
    // expect Large.
    EXPECT_EQ(g_instrument.identity.aperture, "Large");
    // A failing query leaves the aperture as it was.
    sim_.Arm(sim::Fault::Matching("System Query Aperture").Status(sim::kStatusBadArgument));
    EXPECT_EQ(g_instrument.UpdateInsrumentStatus(1), 1);
    EXPECT_EQ(g_instrument.identity.aperture, "Large");
}

TEST_F(RefreshTest, ARequiredCommandThatFailsEndsTheRefresh) {
    ConnectSim();
    sim_.Arm(sim::Fault::Matching("Param Get ColorSpace").Status(sim::kStatusBadArgument));
    EXPECT_EQ(g_instrument.UpdateInsrumentStatus(1), 0);
    EXPECT_EQ(Sent().back(), "Param Get ColorSpace");
    // The allowed lists are written as soon as they have been read, so they are already in the
    // file when a later command fails. The code is written at the end and is therefore missing.
    EXPECT_EQ(Stored("AllowedColorSpaces"), "01100000000000000000000000");
    EXPECT_EQ(Stored("Config"), "<missing>");

    // The selected transform is not required.
    sim_.Arm(sim::Fault::Matching("Transform Get Name").Status(sim::kStatusBadArgument));
    g_instrument.settings.selectedTransform = "Paint";
    // The refresh succeeds because the earlier fault was used up by the first call. Paint, set
    // beforehand, is replaced by OFF instead of remaining as an outdated selection.
    EXPECT_EQ(g_instrument.UpdateInsrumentStatus(1), 1);
    EXPECT_EQ(g_instrument.settings.selectedTransform, "OFF");
}

TEST_F(RefreshTest, ConfigureCancelledSendsNothing) {
    ConnectSim();
    // Stands in for the dialog and reports a cancel straight away.
    g_configDialog = [](int, HWND) { return IDCANCEL; };
    EXPECT_EQ(Configure(), 0);
    EXPECT_EQ(LastErrorCode(), err::kUserAborted);
    EXPECT_STREQ(LastErrorText(), "User aborted the operation");
    EXPECT_TRUE(Sent().empty()) << Lines(Sent());
}

TEST_F(RefreshTest, ConfigureWithoutADialogFailsAtOnceWithItsOwnCode) {
    // This program carries no dialog templates, so the real dialog cannot be made,
    // as on a machine without a display: no wait, no cancel, a code that says why.
    ConnectSim();
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(Configure(), 0);
    // A time limit, because waiting for a window that cannot appear would end in the same return
    // value 0.
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_EQ(LastErrorCode(), err::kDialogUnavailable);
    EXPECT_TRUE(Sent().empty()) << Lines(Sent());
}

TEST_F(RefreshTest, ConfigureWithoutAnInstrumentOnlyConfirms) {
    g_configDialog = [](int, HWND) { return IDOK; };
    EXPECT_EQ(Configure(), 1);
    // OK still counts as success without a connection. The choices are simply not sent.
    EXPECT_EQ(sim_.CommandsReceived(), 0u);
}

TEST_F(RefreshTest, ConfigureOpensTheTemplateOfTheModel) {
    // Static so that the function below can write to it without a capture.
    static int opened;
    const struct {
        int model, templateId;
    } cases[] = {{128, 118}, {131, 118}, {134, 118}, {158, 111}, {161, 111}, {185, 109},
                 {188, 109}, {191, 109}, {197, 109}, {497, 109}, {1373, 0}, {999, 0}};
    g_configDialog = [](int templateId, HWND) {
        opened = templateId;
        return IDCANCEL;
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        // Cleared before each call, so a 0 afterwards means that the dialog function was not
        // called at all, as for models 1373 and 999.
        opened = 0;
        SetLastErrorCode(0);
        EXPECT_EQ(ShowConfigDialog(nullptr), c.templateId ? IDCANCEL : 0) << c.model;
        EXPECT_EQ(opened, c.templateId) << c.model;
        // A model without a template gets 0 without any window, which Configure takes
        // as an abort.
        opened = 0;
        EXPECT_EQ(Configure(), 0) << c.model;
        EXPECT_EQ(opened, c.templateId) << c.model;
        EXPECT_EQ(LastErrorCode(), err::kUserAborted) << c.model;
    }
}

TEST_F(RefreshTest, ConfigureSendsTheChoicesThenAppliesAndRefreshes) {
    const struct {
        const char* name;
        const char* instrumentColorSpaces;
        const char* instrumentIllumObs;
        // The flags are the user's choice from the settings file, while the two fields above are
        // what the instrument holds. With no flag set, or a string that is short or empty, LAB and
        // A/2 are used. In the first case LAB DXYZ already counts as equal to LAB, so no Set is
        // expected.
        const char* colorFlags;
        const char* illumFlags;
        std::vector<std::string> lists;  // what is sent between the two metamerism sets and the store
    } cases[] = {
        {"lists already equal", "LAB DXYZ", "A/10 D65/10 F2/10", "00000000000000000000000000",
         "010000000100010000000000",
         {"ModelConfig Get AllowedColorSpaces", "ModelConfig Get AllowedIllumObs"}},
        {"lists differ", "LAB LCH", "A/10 D65/10 F2/10", "0", "",
         {"ModelConfig Get AllowedColorSpaces", "ModelConfig Set AllowedColorSpaces LAB",
          "ModelConfig Get AllowedIllumObs", "ModelConfig Set AllowedIllumObs A/2"}},
        {"chosen lists", "LAB", "A/2", "10000000000000000000000001", "100000000000000000000001",
         {"ModelConfig Get AllowedColorSpaces", "ModelConfig Set AllowedColorSpaces PASS/FAIL DE94",
          "ModelConfig Get AllowedIllumObs", "ModelConfig Set AllowedIllumObs A/2 F12/10"}},
    };
    g_configDialog = [](int, HWND) { return IDOK; };
    ConnectSim();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the count of ModelConfig Store commands, which must be exactly 1 after each
        // Configure.
        sim_.Reset();
        sim_.Modify([&](sim::InstrumentState& s) {
            s.allowedColorSpaces = c.instrumentColorSpaces;
            s.allowedIllumObs = c.instrumentIllumObs;
            s.transforms = {"Paint"};
        });
        Store("AllowedColorSpaces", c.colorFlags);
        Store("AllowedIllumObs", c.illumFlags);
        Store("Config", "M0.A1.S0.B2.T1.P2.C1.I9.H0.U0.N0");
        // The pairs are sent as positions: D65/10 as 9 and F2/10 as 13.
        g_instrument.settings.metamerismPair1 = "D65/10";
        g_instrument.settings.metamerismPair2 = "F2/10";
        g_instrument.settings.selectedTransform = "Paint";

        EXPECT_EQ(Configure(), 1);
        std::vector<std::string> expected = {"Param Set Metamerism1 9", "Param Set Metamerism2 13"};
        expected.insert(expected.end(), c.lists.begin(), c.lists.end());
        expected.push_back("ModelConfig Store");
        expected.push_back("Transform Select Paint");
        expected.push_back("Param Get MeasAverageNum");  // the stored code is applied next
        const std::vector<std::string> sent = Sent();
        // Makes sure the range taken from sent below is not longer than the log.
        ASSERT_GE(sent.size(), expected.size()) << Lines(sent);
        // Only the beginning is compared. The commands that follow, from applying the code and
        // from the full refresh, are covered by their own tests.
        EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + expected.size()), expected) << Lines(sent);
        EXPECT_EQ(sent.back(), "Vadaveda get state");  // the full refresh ran last
        EXPECT_EQ(sim_.State().modelConfigStores, 1);
        EXPECT_EQ(Param("Metamerism1"), "9");
        EXPECT_EQ(sim_.State().transform, "Paint");
    }
}

TEST_F(RefreshTest, ConfigureOnASmallModelSendsNoLists) {
    UseModel(158);
    g_configDialog = [](int, HWND) { return IDOK; };
    ConnectSim();
    EXPECT_EQ(Configure(), 1);
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // On this model the transform is the first thing sent after the dialog, since the metamerism
    // pairs and the allowed lists are skipped.
    EXPECT_EQ(sent.front(), "Transform Select OFF");
    for (const std::string& line : sent) {
        EXPECT_EQ(line.find("Metamerism"), std::string::npos) << line;
        EXPECT_EQ(line.find("ModelConfig"), std::string::npos) << line;
    }
}

TEST_F(RefreshTest, ConfigureStopsAtAFailingListCommand) {
    g_configDialog = [](int, HWND) { return IDOK; };
    ConnectSim();
    g_instrument.settings.metamerismPair1 = "A/2";
    // An unknown name gives 24, one past the last valid position 23.
    g_instrument.settings.metamerismPair2 = "not a pair";  // position 24, which the instrument refuses
    EXPECT_EQ(Configure(), 0);
    // The refusal ends Configure at once: no list is read, nothing is stored on the instrument and
    // the code is not applied.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Param Set Metamerism1 0", "Param Set Metamerism2 24"}))
        << Lines(Sent());

    sim_.Log().Clear();
    // With a valid pair the sequence now gets as far as the store command, and its failure must
    // stop Configure before the transform is selected.
    g_instrument.settings.metamerismPair2 = "A/2";
    sim_.Arm(sim::Fault::Matching("ModelConfig Store").Status(sim::kStatusBadArgument));
    EXPECT_EQ(Configure(), 0);
    EXPECT_EQ(Sent().back(), "ModelConfig Store");
}

}  // namespace
