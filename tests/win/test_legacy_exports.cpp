// The Instrument_ family over the in-process simulator: its own boxes, connecting on
// demand, the start-up sequence with the configuration dialog, the rows of 45 slots
// and the caller buffers. Needs a display (Xvfb): the boxes are answered by the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/error_codes.h"
#include "base/language.h"
#include "base/log.h"
#include "base/module_state.h"
#include "include/spectro_driver.h"
#include "sim_instrument_fixture.h"
#include "support/dll_sandbox.h"
#include "tests/support/driver_boxes.h"
#include "dialogs/config_dialog.h"

namespace {

// Drives the Instrument_ calls from the test's thread while a BoxAnswerer thread finds, records
// and dismisses the message boxes those calls block on. The answerer therefore has to exist before
// a call that may show a box, and its texts are read through Stop, which joins the thread first.
// LegacyTest points the driver's global state at an ini file of its own and at a fake
// configuration dialog that records into static members, then puts the saved values back. Buffers
// are filled with a marker before a call, so that a write, or the lack of one, shows.
constexpr DWORD kBoxDeadlineMs = 10000;

const std::wstring kNotResponding =
    L"The instrument is not responding. Check that the instrument is powered on and connected to the correct port.";
const std::wstring kWrongModel = L"Incorrect Instrument Model";
const std::wstring kNeedsCalibration = L"Instrument needs calibration.";

// Answers every box of the driver with the next button of its list (OK once the list
// is used up) and keeps their texts, until stopped.
class BoxAnswerer {
public:
    // Without a button list each box gets IDOK. The thread starts inside the initialiser list, so
    // the members Run uses must already be built by then.
    explicit BoxAnswerer(std::vector<int> buttons = {}, std::wstring caption = boxes::kCaption)
        : buttons_(std::move(buttons)), caption_(std::move(caption)), thread_([this] { Run(); }) {}
    // Joins also when a failed ASSERT leaves the test early; destroying a std::thread that is
    // still joinable would terminate the process.
    ~BoxAnswerer() { Stop(); }
    // After the join nothing writes seen_ any more, so the reference can be read without a lock;
    // it stays valid as long as the answerer lives. A box being answered is finished first, and a
    // second call, such as the destructor's, skips the join.
    const std::vector<std::wstring>& Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return seen_;
    }

private:
    void Run() {
        while (!stop_) {
            HWND box = boxes::FindBox(50, caption_);
            if (!box) continue;
            Sleep(50);
            // Read before the press, since the window and its text are gone afterwards.
            seen_.push_back(boxes::BoxText(box));
            // seen_ already counts this box, so box n takes buttons_[n - 1]. With {IDOK, IDCANCEL}
            // the second box has size 2 and gets buttons_[1], IDCANCEL; a third has size 3, beyond
            // the list, and gets IDOK.
            int button = seen_.size() <= buttons_.size() ? buttons_[seen_.size() - 1] : IDOK;
            // If the press fails, the box is asked to close instead, since the driver call under
            // test stays blocked while it is open.
            if (!boxes::Press(box, button)) PostMessageW(box, WM_CLOSE, 0, 0);
            // Waits for the window to go, or the next round could find the same box and record it
            // twice. The deadline keeps Stop from hanging on a box that never closes; the unsigned
            // difference stays right when the tick count wraps.
            const DWORD start = GetTickCount();
            while (IsWindow(box) && GetTickCount() - start < kBoxDeadlineMs) Sleep(10);
        }
    }

    std::vector<int> buttons_;
    std::wstring caption_;
    std::vector<std::wstring> seen_;
    std::atomic<bool> stop_{false};
    // Declared last on purpose: members are initialised in declaration order, so the lists, the
    // caption and stop_ are ready before Run starts.
    std::thread thread_;
};

class LegacyTest : public SimInstrumentTest {
protected:
    void SetUp() override {
        SimInstrumentTest::SetUp();
        char dir[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, dir);
        // The process id keeps test processes running side by side off each other's settings; a
        // leftover file of the same name is deleted before use.
        settingsPath_ = std::string(dir) + "legacy_test_" + std::to_string(GetCurrentProcessId()) + ".ini";
        DeleteFileA(settingsPath_.c_str());
        g_settingsPath = settingsPath_;
        // Names the simulator, so a test that disconnects first can still have the driver connect
        // on demand.
        WritePrivateProfileStringA("Options", "Connection", "Dize-Sim", settingsPath_.c_str());
        savedAppLocal_ = g_appLocalMode;
        savedModelString_ = g_modelProfile.modelString;
        g_appLocalMode = 1;
        g_messageBoxes = 1;
        g_legacy = 0;
        dialogRuns_ = 0;
        // Replaces the real dialog, which would wait for a person. The lambda captures nothing,
        // which is why what it records and answers lives in static members.
        g_configDialog = [](int templateId, HWND owner) {
            ++dialogRuns_;
            dialogTemplate_ = templateId;
            dialogOwner_ = owner;
            return dialogAnswer_;
        };
    }
    void TearDown() override {
        SimInstrumentTest::TearDown();
        g_modelProfile.modelString = savedModelString_;
        g_configDialog = RunConfigDialog;
        g_legacy = 0;
        g_messageBoxes = 0;
        g_appLocalMode = savedAppLocal_;
        DeleteFileA(settingsPath_.c_str());
    }

    static int dialogRuns_;
    static int dialogAnswer_;
    static int dialogTemplate_;
    static HWND dialogOwner_;
    std::string settingsPath_;
    int savedAppLocal_ = 0;
    std::string savedModelString_;
};

int LegacyTest::dialogRuns_ = 0;
// SetUp resets the run count but not this answer, so a test that depends on the answer has to set
// it itself.
int LegacyTest::dialogAnswer_ = IDCANCEL;
int LegacyTest::dialogTemplate_ = 0;
HWND LegacyTest::dialogOwner_ = nullptr;

using MeasureFn = int (*)();
using SendFn = int (*)(const char*, char*, int);

// Instrument_Measure and Instrument_Send without a connection: one not-responding box
// each, 0, and the reply buffer untouched.
void ExpectNotConnectedBoxes(MeasureFn measure, SendFn send) {
    // The marker text shows any write to the buffer, even of an empty string.
    char reply[64] = "untouched";
    BoxAnswerer person;
    EXPECT_EQ(measure(), 0);
    EXPECT_EQ(send("version", reply, 3000), 0);
    EXPECT_EQ(person.Stop(), (std::vector<std::wstring>{kNotResponding, kNotResponding}));
    EXPECT_STREQ(reply, "untouched");
}

TEST_F(LegacyTest, NotConnectedShowsTheNotRespondingBox) {
    g_instrument.Disconnect();
    // Plants a known error pair first, so that a legacy call recording its own failure would be
    // noticed.
    SetLastErrorPair(err::kInvalidSetting, errtext::kGetOptionInvalid);
    ExpectNotConnectedBoxes(Instrument_Measure, Instrument_Send);
    EXPECT_EQ(LastErrorCode(), err::kInvalidSetting);
    EXPECT_STREQ(LastErrorText(), errtext::kGetOptionInvalid);
}

// The same through the DLL, as an old host meets it: the box is the whole report, and
// the last-error pair still tells the host's earlier failure.
TEST(LegacyDll, NotConnectedLeavesTheLastErrorAsItWas) {
    const std::string root = MakeTempFolder("legacydll");
    const std::string data = root + "\\data";
    CreateDirectoryA(data.c_str(), nullptr);
    DllSandbox dll(root + "\\host", "[Data]\r\nPath=" + data + "\r\n");
    ASSERT_TRUE(dll.Load());
    const auto code = dll.Get<int (*)()>("GetLastErrorCode");
    const auto text = dll.Get<const char* (*)()>("GetLastErrorString");
    const auto measure = dll.Get<MeasureFn>("Instrument_Measure");
    const auto send = dll.Get<SendFn>("Instrument_Send");
    ASSERT_TRUE(code && text && measure && send);
    // An unknown option name is the host's earlier failure; it sets the pair that must survive the
    // two calls below.
    dll.Get<const char* (*)(const char*)>("GetOption")("NoSuchSetting");
    ASSERT_EQ(code(), err::kInvalidSetting);
    // Taken after the failed GetOption, so the comparison at the end covers only what the two
    // legacy calls might add to the log.
    const std::string log = ReadWholeFile(data + "\\spectro.log");

    ExpectNotConnectedBoxes(measure, send);
    EXPECT_EQ(code(), err::kInvalidSetting);
    EXPECT_STREQ(text(), errtext::kGetOptionInvalid);
    EXPECT_EQ(ReadWholeFile(data + "\\spectro.log"), log);
    EXPECT_TRUE(dll.Unload());
}

// App-local start-up clears the switch; it silences only the failed connect's own box.
TEST_F(LegacyTest, LegacyBoxesShowWithTheSwitchOff) {
    g_instrument.Disconnect();
    g_messageBoxes = 0;
    BoxAnswerer person;
    EXPECT_EQ(Instrument_Measure(), 0);
    EXPECT_EQ(person.Stop(), (std::vector<std::wstring>{kNotResponding}));
}

TEST_F(LegacyTest, InitializeConnectsAndSetsTheLegacyFlag) {
    g_instrument.Disconnect();
    // No box is expected here; the answerer is present so that an unexpected one fails the check
    // on its texts instead of blocking the test.
    BoxAnswerer person;
    EXPECT_EQ(Instrument_Initialize(0), 1) << LastErrorText();
    EXPECT_TRUE(person.Stop().empty());
    EXPECT_EQ(g_legacy.load(), 1);
    EXPECT_EQ(dialogRuns_, 0);
    EXPECT_EQ(IsConnected(), 1);
}

TEST_F(LegacyTest, InitializeAfterAFailedConnect) {
    struct Case {
        const char* name;
        const char* model;          // reported by the instrument, or null
        int dialog;                 // the dialog's answer
        const char* connectionAfter;  // what the dialog stores, or null
        int result;
        int dialogRuns;
        std::vector<std::wstring> boxes;  // Connect's own box comes before each legacy box
    };
    const Case cases[] = {
        // With the legacy flag only the family name as model string checks the model.
        {"wrong model: no dialog", "XX12", IDOK, nullptr, 0, 0, {kWrongModel + L": XX12", kWrongModel}},
        {"not responding, dialog cancelled", nullptr, IDCANCEL, nullptr, 0, 1, {kNotResponding, kNotResponding}},
        {"not responding, still not after OK", nullptr, IDOK, nullptr, 0, 1,
         {kNotResponding, kNotResponding, kNotResponding}},
        {"not responding, the dialog names the instrument", nullptr, IDOK, "Dize-Sim", 1, 1,
         {kNotResponding, kNotResponding}},
    };
    for (const Case& c : cases) {
        g_instrument.Disconnect();
        // Cleared for each case, so the later check for 1 proves that this very call set the flag,
        // even where it returns 0.
        g_legacy = 0;
        dialogRuns_ = 0;
        dialogAnswer_ = c.dialog;
        g_modelProfile.modelString = c.model ? "Vo4d" : savedModelString_;
        if (c.model) SetSim("model", c.model);
        // The missing name makes the connect fail as not responding; the wrong-model case has to
        // reach the simulator to learn its model.
        WritePrivateProfileStringA("Options", "Connection", c.model ? "Dize-Sim" : "Dize-Missing",
                                   settingsPath_.c_str());
        // Static because the lambda below captures nothing. A static's initialiser runs only once,
        // so both values are assigned anew in each round.
        static const char* after = nullptr;
        after = c.connectionAfter;
        static std::string path;
        path = settingsPath_;
        // Stores the new connection before it returns, as the driver tries again after OK. In the
        // last case Dize-Missing fails with two boxes, the dialog writes Dize-Sim and the second
        // try gives 1 with no further box. Where nothing is stored, the second try fails and adds
        // a third box.
        g_configDialog = [](int templateId, HWND owner) {
            ++dialogRuns_;
            dialogTemplate_ = templateId;
            dialogOwner_ = owner;
            if (after) WritePrivateProfileStringA("Options", "Connection", after, path.c_str());
            return dialogAnswer_;
        };
        // These boxes are looked up by the model string as caption, so the answerer is built after
        // modelString is set for the case.
        BoxAnswerer person({}, std::wstring(g_modelProfile.modelString.begin(), g_modelProfile.modelString.end()));
        EXPECT_EQ(Instrument_Initialize(0), c.result) << c.name;
        const std::vector<std::wstring>& seen = person.Stop();
        EXPECT_EQ(g_legacy.load(), 1) << c.name;
        EXPECT_EQ(dialogRuns_, c.dialogRuns) << c.name;
        if (c.dialogRuns) {
            // Template 109 on any model, with no parent window.
            EXPECT_EQ(dialogTemplate_, 109) << c.name;
            EXPECT_EQ(dialogOwner_, nullptr) << c.name;
        }
        EXPECT_EQ(seen, c.boxes) << c.name;
        // Undone here because the following cases expect the simulator to report its usual model.
        if (c.model) SetSim("model", savedModelString_);
    }
}

TEST_F(LegacyTest, MeasureOnAnUncalibratedInstrumentCalibratesFirst) {
    SetSim("calibrated", "0");
    SetSim("param.MeasTriggerMode", "0");
    // The driver keeps its own calibration flag beside the simulator's, so both are cleared.
    g_instrument.calibration.calibrated = 0;
    ClearSent();
    // OK accepts the calibration notice and Cancel refuses to position the standard, which must
    // end the call before any measurement.
    BoxAnswerer person({IDOK, IDCANCEL});
    EXPECT_EQ(Instrument_Measure(), 0);
    const std::vector<std::wstring>& seen = person.Stop();
    // Guards the two index reads below; further boxes after the cancel are allowed.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], kNeedsCalibration);
    EXPECT_EQ(seen[1], L"Position the Instrument White Calibration Standard and click 'OK'");
    for (const std::string& sent : Sent()) EXPECT_NE(sent, "Meas") << "measured after a cancelled calibration";
}

TEST_F(LegacyTest, MeasureOnACalibratedInstrumentMeasures) {
    g_instrument.calibration.calibrated = 1;
    BoxAnswerer person;
    EXPECT_EQ(Instrument_Measure(), 1) << LastErrorText();
    EXPECT_TRUE(person.Stop().empty());
    EXPECT_EQ(Instrument_IsDataAvailable(), 1);
}

TEST_F(LegacyTest, ReflectancesFillRowsOf45FromSlot6Once) {
    g_instrument.calibration.calibrated = 1;
    ASSERT_EQ(Measure(), 1) << LastErrorText();
    const int sets = GetAngles();
    ASSERT_EQ(sets, 2);  // both rows are checked
    // Copied before the export runs, so the expected values do not depend on what the export does
    // to the stored measurement.
    const SpectralBuffer measured = *g_instrument.measurement.spectral;
    // Two rows of 45 plus one guard float, 91 in all; the last, index 90, shows a write past the
    // rows.
    std::vector<float> rows(sets * 45 + 1, -7.0f);
    Instrument_GetReflectances(rows.data());
    for (int set = 0; set < sets; ++set) {
        for (int k = 0; k < 45; ++k) {
            const float value = rows[set * 45 + k];
            // Slots 6 to 36 hold the 31 measured values and the others stay untouched: slot 6 of
            // the second row is rows[51] and equals values[1][0].
            if (k >= 6 && k < 37)
                EXPECT_FLOAT_EQ(value, measured.values[set][k - 6]) << set << "/" << k;
            else
                EXPECT_EQ(value, -7.0f) << set << "/" << k;
        }
    }
    EXPECT_EQ(rows.back(), -7.0f);
    EXPECT_EQ(Instrument_IsDataAvailable(), 0);

    // The first read used the data up, so a second one must leave the caller's buffer as it was.
    std::vector<float> again(sets * 45, -7.0f);
    Instrument_GetReflectances(again.data());
    for (float value : again) EXPECT_EQ(value, -7.0f);
}

TEST_F(LegacyTest, ConfigStringFromApertureProfilingAndMode) {
    struct Case {
        const char* aperture;
        char profiling;
        const char* code;
        const char* text;
    };
    // The aperture supplies the third letter. With an empty aperture the text stops at RB,
    // although profiling state and code are those of the first row.
    const Case cases[] = {
        {"Medium", 'N', "U2", "RBM  N-ADJ1"}, {"Medium", 'X', "U0", "RBM  X"},
        {"Small", 'E', "U1", "RBS  N-D65"},   {"Large", 'B', "U3", "RBL  X-ADJ2"},
        {"", 'N', "U2", "RB"},
    };
    g_modelProfile.modelCode = 197;
    for (const Case& c : cases) {
        g_instrument.identity.aperture = c.aperture;
        g_instrument.settings.profilingState = c.profiling;
        WritePrivateProfileStringA("Options", "Config", c.code, settingsPath_.c_str());
        char buffer[16];
        // Filled without a zero, so the comparison passes only if the call writes the terminator
        // itself. The longest text here takes 11 characters plus the zero.
        memset(buffer, '#', sizeof buffer);
        Instrument_GetConfigString(buffer);
        EXPECT_STREQ(buffer, c.text) << c.aperture << c.profiling << c.code;
    }
}

TEST_F(LegacyTest, SendCopiesTheReplyAndAnswersWhetherItWasEmpty) {
    char reply[256] = "stale";
    EXPECT_EQ(Instrument_Send("version", reply, 3000), 1);
    EXPECT_STRNE(reply, "");
    EXPECT_STRNE(reply, "stale");

    // An empty reply clears the buffer and gives 0, unlike a call without a connection, which
    // leaves the buffer alone.
    sim_.Arm(sim::Fault::Matching("version").Empty());
    strcpy(reply, "stale");
    EXPECT_EQ(Instrument_Send("version", reply, 3000), 0);
    EXPECT_STREQ(reply, "");
}

TEST_F(LegacyTest, ConstantsModelSerialAndLanguage) {
    EXPECT_EQ(Instrument_GetLoWavelength(), 400);
    EXPECT_EQ(Instrument_GetHiWavelength(), 700);
    EXPECT_EQ(Instrument_IsReflectance(), 1);
    char model[64] = {};
    Instrument_GetModel(model);
    EXPECT_STREQ(model, g_modelProfile.modelString.c_str());
    char serial[64] = "stale";
    Instrument_GetSerialNo(serial);
    EXPECT_STREQ(serial, "1234567");
    sim_.Arm(sim::Fault::Matching("*").Status(2).Times(0));
    // With the fault armed the serial number cannot be read; the buffer must then be emptied, not
    // left with old text.
    strcpy(serial, "stale");
    Instrument_GetSerialNo(serial);
    EXPECT_STREQ(serial, "");
    sim_.ClearFaults();
    // The low word 0x0407 is the language id; its low ten bits, the primary language, are 7, hence
    // the code 007. The bit above the low word must not matter.
    EXPECT_EQ(Instrument_SetLanguage(0x10407), 1);
    EXPECT_EQ(CurrentLanguageCode(), L"007");
    // The language is global to the process, so it is set to US English again for the tests that
    // follow.
    Instrument_SetLanguage(0x0409);
}

}  // namespace
