// Calibration steps, their pending state and progress, the calibration state query,
// the mode and the step list, against the simulated instrument.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "base/error_codes.h"
#include "base/log.h"
#include "base/module_state.h"
#include "control/port_lock.h"
#include "sim_instrument_fixture.h"
#include "support/link_fakes.h"
#include "support/link_servers.h"

namespace {

// Runs the calibration calls with a settings file of the test's own, and counts or locates
// commands in the log of what the simulated instrument received.
class CalibrationTest : public SimInstrumentTest {
protected:
    void SetUp() override {
        SimInstrumentTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        savedSettings_ = g_settingsPath;
        g_settingsPath = std::string(temp) + "test_calibration_settings.ini";
        // A file left by an earlier run would otherwise supply stored settings to this one.
        DeleteFileA(g_settingsPath.c_str());
        // Drops the commands sent while connecting, so that tests can compare whole command lists
        // or expect a command at position 0.
        ClearSent();
    }
    void TearDown() override {
        // The base class disconnects and also resets the model code, which is why tests here
        // change modelCode without putting it back.
        SimInstrumentTest::TearDown();
        DeleteFileA(g_settingsPath.c_str());
        g_settingsPath = savedSettings_;
    }
    // Compares whole commands, so counting "CalWhite" leaves out "CalWhite Done?".
    long Count(const std::string& text) const {
        auto sent = Sent();
        return static_cast<long>(std::count(sent.begin(), sent.end(), text));
    }
    // Position since the log was last cleared, or -1 when the command was not sent.
    long IndexOf(const std::string& text) const {
        auto sent = Sent();
        auto it = std::find(sent.begin(), sent.end(), text);
        return it == sent.end() ? -1 : static_cast<long>(it - sent.begin());
    }
    std::string savedSettings_;
};

TEST_F(CalibrationTest, CalStatusGivesTheStateCodes) {
    struct Case {
        const char* reply;  // null: the simulator's own answer
        bool calibrated;
        int neededStatus;
        int result;
    };
    // While calibrated is true the needed status has no effect, as the first row shows. Otherwise
    // 142, 133 and 132 give 1, 2 and 4. A scripted reply overrides the simulator's state: naming
    // WHITE and BLACK gives 1 although calibrated is set, and a reply with status 0x2 or without a
    // status gives -1.
    const Case cases[] = {
        {nullptr, true, 142, 0},
        {nullptr, false, 142, 1},
        {nullptr, false, 133, 2},
        {nullptr, false, 132, 4},
        {"CalStatus 0x0 WHITE BLACK", true, 142, 1},
        {"CalStatus 0x2", true, 142, -1},
        {"CalStatus", true, 142, -1},
    };
    for (const Case& c : cases) {
        SetSim("calibrated", c.calibrated ? "1" : "0");
        SetSim("cal.status", std::to_string(c.neededStatus));
        if (c.reply) sim_.Arm(sim::Fault::Matching("CalStatus Get").Reply(c.reply));
        EXPECT_EQ(g_instrument.GetCalStatus(), c.result) << (c.reply ? c.reply : "") << " " << c.neededStatus;
    }
}

// One calibration step called through a member pointer, with the status the instrument answers its
// start command with and what the host can read afterwards.
struct StepCase {
    const char* name;
    int (CInstrument::*step)();
    const char* command;
    int startStatus;
    int result;
    int pendingAfter;  // with the flag set before the step
    int lastError;
    const char* lastText;  // null: not checked
};

// The result, the pending flag and the last error are separate outcomes. Statuses 5 and 7 count as
// success and stay pending, yet remain readable as the last error. For the white step 140 and 141
// fail but leave the flag set, whereas 139 clears it; for the black step 140 clears it too. The
// messages show the status in hexadecimal, so 139 becomes 0x8B and 2 becomes 0x02.
const StepCase kStepCases[] = {
    {"white ok", &CInstrument::WhiteCal, "CalWhite", 0, 1, 0, 0, nullptr},
    {"white busy", &CInstrument::WhiteCal, "CalWhite", 5, 1, 1, 5, nullptr},
    {"white waits", &CInstrument::WhiteCal, "CalWhite", 7, 1, 1, 7, nullptr},
    {"white wrong", &CInstrument::WhiteCal, "CalWhite", 140, 0, 1, 140,
     "FAILED Calibration: Incorrect or dirty White Calibration Standard."},
    {"white dirty", &CInstrument::WhiteCal, "CalWhite", 141, 0, 1, 141,
     "FAILED Calibration: Incorrect or dirty White Calibration Standard."},
    {"white other", &CInstrument::WhiteCal, "CalWhite", 139, 0, 0, 139, "FAILED WhiteCal: Code 0x8B"},
    {"black ok", &CInstrument::BlackCal, "CalBlack Run", 0, 1, 0, 0, nullptr},
    {"black waits", &CInstrument::BlackCal, "CalBlack Run", 7, 1, 1, 7, nullptr},
    {"black trap", &CInstrument::BlackCal, "CalBlack Run", 139, 0, 0, 139, "FAILED BlackCal: Code 0x8B"},
    {"black 140", &CInstrument::BlackCal, "CalBlack Run", 140, 0, 0, 140, "FAILED BlackCal: Code 0x8C"},
    {"uv2 ok", &CInstrument::VerifyUV, "CalUV Run", 0, 1, 0, 0, nullptr},
    {"uv2 waits", &CInstrument::VerifyUV, "CalUV Run", 7, 1, 1, 7, nullptr},
    {"uv2 fails", &CInstrument::VerifyUV, "CalUV Run", 2, 0, 0, 2, "FAILED VerifyUV: Code 0x02"},
};

TEST_F(CalibrationTest, StepStatusesGiveResultsAndPendingState) {
    for (const StepCase& c : kStepCases) {
        SetSim("cal.start", std::to_string(c.startStatus));
        // Set beforehand so that a 0 afterwards proves that the step itself cleared the flag.
        g_instrument.calibration.stepPending = 1;
        ClearSent();
        EXPECT_EQ((g_instrument.*c.step)(), c.result) << c.name;
        EXPECT_EQ(g_instrument.calibration.stepPending, c.pendingAfter) << c.name;
        EXPECT_EQ(LastErrorCode(), c.lastError) << c.name;
        if (c.lastText) {
            EXPECT_STREQ(LastErrorText(), c.lastText) << c.name;
        }
        // Models with screens show the main screen before the step.
        EXPECT_EQ(IndexOf("GUI Get"), 0) << c.name;
        EXPECT_EQ(Count(c.command), 1) << c.name;
    }
}

TEST_F(CalibrationTest, APendingStepEndsWithThePollsStatus) {
    struct Case {
        int doneStatus;
        int progress;
    };
    const Case cases[] = {{0, 0}, {140, 140}, {2, 2}};
    for (const Case& c : cases) {
        SetSim("cal.start", "7");
        // One poll finds the step still running and the next gets the final status, hence two
        // PollStatus calls per row. Progress reads 1 while the step runs and afterwards the final
        // status, with 0 for success.
        SetSim("cal.polls", "1");
        SetSim("cal.done", std::to_string(c.doneStatus));
        ASSERT_EQ(g_instrument.WhiteCal(), 1);
        EXPECT_EQ(g_instrument.GetCalProgress(), 1);
        g_instrument.PollStatus();
        EXPECT_EQ(g_instrument.GetCalProgress(), 1) << c.doneStatus;
        // Taken just before the poll that ends the step, so the recorded flash time has to come
        // from this row and not from an earlier one.
        DWORD before = GetTickCount();
        g_instrument.PollStatus();
        EXPECT_EQ(g_instrument.GetCalProgress(), c.progress) << c.doneStatus;
        EXPECT_GE(g_instrument.calibration.lastFlashTime.load(), before);
    }
    // The log is not cleared between rows: three rows with two polls each make six. The second
    // count shows that these polls ask about the calibration and not about a measurement.
    EXPECT_EQ(Count("CalWhite Done?"), 6);
    EXPECT_EQ(Count("meas done?"), 0);
}

// A USB link records the system's code of a failed read, and the codes 5
// (ERROR_ACCESS_DENIED) and 7 are also the statuses "busy" and "nothing yet": a link
// failure must never read as a step that goes on.
TEST_F(CalibrationTest, ALinkFailureIsNeverAPendingStep) {
    // A second simulator, served over a named pipe that the fakes present as a USB device. The ids
    // in the path match the port name opened below, and the process id keeps pipes of parallel
    // runs apart.
    sim::Instrument usbSim;
    const std::wstring path = L"\\\\.\\pipe\\usb#vid_7a55&pid_0131#cal" + std::to_wstring(GetCurrentProcessId());
    linktest::PipeSimServer server(usbSim, path, linktest::PipeSimServer::Mode::kDuplex);
    linktest::FakeUsbDevices devices;
    devices.paths.push_back(path);
    linktest::WinUsbFakes winusb(devices);
    // No screens and a trigger choice: the step's command is the first one it sends.
    g_modelProfile.modelCode = 158;
    for (DWORD code : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_ARENA_TRASHED}}) {
        SCOPED_TRACE(code);
        for (bool duringThePoll : {false, true}) {
            SCOPED_TRACE(duringThePoll ? "the step's poll" : "the step's start");
            // The failure in the previous pass has dropped the link, so each pass opens it anew.
            g_instrument.Disconnect();
            g_instrument.links.current = &g_instrument.links.usbw;
            ASSERT_EQ(g_instrument.links.usbw.OpenPort("7a55:0131"), 1) << g_instrument.links.usbw.GetErrorText();
            std::string error;
            // The simulator would report a running step for five polls, so a pending flag that
            // clears after one poll can only have been cleared by the link failure.
            ASSERT_TRUE(usbSim.SetValue("cal.start", "7", error)) << error;
            ASSERT_TRUE(usbSim.SetValue("cal.polls", "5", error)) << error;
            if (duringThePoll) {
                ASSERT_EQ(g_instrument.CalibrateStep("White"), 1);
                ASSERT_EQ(g_instrument.calibration.stepPending, 1);
                // Set after the step has started, so the poll's read is the first to fail. The
                // other branch sets it earlier, so that the start command's own read fails.
                winusb.readStartError = code;
                g_instrument.PollStatus();
            } else {
                winusb.readStartError = code;
                EXPECT_EQ(g_instrument.CalibrateStep("White"), 0);
            }
            // Cleared before the next pass, whose connect has to be able to read again.
            winusb.readStartError = 0;
            EXPECT_EQ(g_instrument.IsConnected(), 0);
            EXPECT_EQ(g_instrument.calibration.stepPending, 0);
            EXPECT_NE(g_instrument.GetCalProgress(), 1);
        }
    }
    // Closes the USB link while its server and fakes still exist; they are destroyed when this
    // function returns. TearDown then finds the Bluetooth link as the current one.
    g_instrument.Disconnect();
    g_instrument.links.current = &g_instrument.links.bluetooth;
}

TEST_F(CalibrationTest, PollStatusesThatKeepAStepPending) {
    const int keeps[] = {5, 7, 107, 148};
    for (int status : keeps) {
        SetSim("cal.start", "7");
        SetSim("cal.polls", "5");
        ASSERT_EQ(g_instrument.BlackCal(), 1);
        // Overrides the answer to one poll with a status that must not end the step. The later 131
        // does end it and becomes the progress value, which shows that the step was still being
        // polled in between.
        sim_.Arm(sim::Fault::Matching("CalBlack Done?").Status(status));
        g_instrument.PollStatus();
        EXPECT_EQ(g_instrument.calibration.stepPending, 1) << status;
        sim_.Arm(sim::Fault::Matching("CalBlack Done?").Status(131));
        g_instrument.PollStatus();
        EXPECT_EQ(g_instrument.calibration.stepPending, 0) << status;
        EXPECT_EQ(g_instrument.GetCalProgress(), 131) << status;
    }
}

TEST_F(CalibrationTest, CalibrateStepByName) {
    struct Case {
        const char* step;
        const char* command;  // null: nothing of a step is sent
        int result;
        int lastError;
    };
    // Step names are matched without regard to case. "DeviceDisplay" just switches the
    // instrument's screen. An unknown name, an empty one and a null pointer end in the same error.
    const Case cases[] = {
        {"White", "CalWhite", 1, 0},
        {"white", "CalWhite", 1, 0},
        {"BLACK", "CalBlack Run", 1, 0},
        {"uv2", "CalUV Run", 1, 0},
        {"DeviceDisplay", "GUI Set CALIBRATE", 1, 0},
        {"Grey", nullptr, 0, err::kCalInvalidStep},
        {"", nullptr, 0, err::kCalInvalidStep},
        {nullptr, nullptr, 0, err::kCalInvalidStep},
    };
    for (const Case& c : cases) {
        ClearSent();
        EXPECT_EQ(g_instrument.CalibrateStep(c.step), c.result) << (c.step ? c.step : "null");
        EXPECT_EQ(LastErrorCode(), c.lastError) << (c.step ? c.step : "null");
        if (c.command) {
            EXPECT_EQ(Count(c.command), 1) << c.step;
        }
    }
    // Depends on the last row being an invalid step, since it reads the error that row left.
    EXPECT_STREQ(LastErrorText(), "FAILED Calibration: Invalid Step");
}

TEST_F(CalibrationTest, CalibrateStepWithoutAConnection) {
    g_instrument.links.bluetooth.ClosePort();
    EXPECT_EQ(g_instrument.CalibrateStep("White"), 0);
    EXPECT_EQ(LastErrorCode(), err::kCalNotConnected);
    EXPECT_STREQ(LastErrorText(), "FAILED Calibration: NOT Connected");
}

TEST_F(CalibrationTest, ModeAndStepsOfTheModel) {
    struct Case {
        int model;
        const char* trigger;         // MeasTriggerMode; null: the query fails
        const char* calStatusReply;  // null: the simulator's own answer
        const char* mode;
        const char* steps;
    };
    // Trigger value 2 hands calibration to the device on models 197 and 497, but model 128 stays
    // with "Software". A failed query gives "Unknown" and still the plain steps. On 497 and 134 a
    // reply of "CalStatus 0x0 UV" asks for the UV steps around white and black; if WHITE or BLACK
    // is named as well, a white and black pass comes first, giving
    // "White;Black;UV1;White;Black;UV2". With status 0x8E the UV word is ignored.
    const Case cases[] = {
        {197, "0", nullptr, "Software", "White;Black"},
        {197, "2", nullptr, "Device", "DeviceDisplay"},
        {197, nullptr, nullptr, "Unknown", "White;Black"},
        {128, "2", nullptr, "Software", "White;Black"},
        {497, "0", "CalStatus 0x0 UV", "Software", "UV1;White;Black;UV2"},
        {497, "0", "CalStatus 0x0 UV WHITE", "Software", "White;Black;UV1;White;Black;UV2"},
        {497, "0", "CalStatus 0x0 UV BLACK", "Software", "White;Black;UV1;White;Black;UV2"},
        {497, "0", "CalStatus 0x8E UV", "Software", "White;Black"},
        {497, "2", "CalStatus 0x0 UV", "Device", "DeviceDisplay"},
        {134, "0", "CalStatus 0x0 UV", "Software", "UV1;White;Black;UV2"},
        {134, "0", "CalStatus 0x0 OK", "Software", "White;Black"},
    };
    for (const Case& c : cases) {
        g_modelProfile.modelCode = c.model;
        if (c.trigger) SetSim("param.MeasTriggerMode", c.trigger);
        // Called before both the mode and the steps are asked for, so that each of them meets the
        // failing parameter read.
        auto armTrigger = [&] {
            if (!c.trigger) sim_.Arm(sim::Fault::Matching("Param Get MeasTriggerMode").Status(2));
        };
        armTrigger();
        EXPECT_STREQ(g_instrument.GetCalMode(), c.mode) << c.model << " " << (c.trigger ? c.trigger : "-");
        armTrigger();
        if (c.calStatusReply) sim_.Arm(sim::Fault::Matching("CalStatus Get").Reply(c.calStatusReply));
        EXPECT_STREQ(g_instrument.GetCalSteps(), c.steps) << c.model << " " << (c.calStatusReply ? c.calStatusReply : "");
        // A row may leave a scripted reply unused, for instance when the steps are just
        // "DeviceDisplay", and it must not answer the next row's query.
        sim_.ClearFaults();
    }
}

TEST_F(CalibrationTest, ModelsBelow155AskNothingForTheMode) {
    g_modelProfile.modelCode = 128;
    EXPECT_STREQ(g_instrument.GetCalMode(), "Software");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CalibrationTest, AbortEndsThePendingStepAndShowsTheMeasureScreen) {
    SetSim("cal.start", "7");
    ASSERT_EQ(g_instrument.WhiteCal(), 1);
    ClearSent();
    // The abort itself succeeds with 1, while the last error tells the host that the user ended
    // the step. The current screen is read before it is changed.
    EXPECT_EQ(g_instrument.AbortCalibration(), 1);
    EXPECT_EQ(g_instrument.calibration.stepPending, 0);
    EXPECT_STREQ(LastErrorText(), "User aborted the operation");
    EXPECT_EQ(LastErrorCode(), err::kUserAborted);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GUI Get", "GUI Set MEASURE"}));
    EXPECT_EQ(sim_.GetValue("screen"), "MEASURE");
}

TEST_F(CalibrationTest, TheUvStepPollsEvery250msWhileTheTileIsMeasured) {
    g_modelProfile.modelCode = 497;
    SetSim("cal.start", "158");
    // Two polls answer that the measurement is still running and the third ends it, which makes
    // three entries in the log. UVCal does this polling itself and returns when the step is over,
    // unlike the steps that PollStatus completes.
    SetSim("cal.polls", "2");
    ASSERT_TRUE(LockPort());
    EXPECT_EQ(g_instrument.UVCal(), 1) << LastErrorText();
    // Released before the checks below, because a failing ASSERT returns at once and would leave
    // the port locked for later tests.
    UnlockPort();
    auto log = sim_.Log().Entries();
    std::vector<std::int64_t> polls;
    for (const auto& e : log)
        if (e.Text() == "CalUV Done?") polls.push_back(e.ms);
    ASSERT_EQ(polls.size(), 3u);
    // Leaves 5 ms of slack under the 250 ms interval for clock granularity.
    EXPECT_GE(polls[1] - polls[0], 245);
    EXPECT_GE(polls[2] - polls[1], 245);
    EXPECT_EQ(Count("CalUV Get uvinc result"), 1);
    EXPECT_EQ(g_instrument.calibration.stepPending, 0);
}

TEST_F(CalibrationTest, TheUvStepFailsOnAnotherStatus) {
    g_modelProfile.modelCode = 497;
    // Status 159 also leads into polling. With no waiting polls the first answer is 141, which is
    // reported as 0x8D.
    SetSim("cal.start", "159");
    SetSim("cal.polls", "0");
    SetSim("cal.done", "141");
    ASSERT_TRUE(LockPort());
    EXPECT_EQ(g_instrument.UVCal(), 0);
    UnlockPort();
    EXPECT_EQ(LastErrorCode(), 141);
    EXPECT_STREQ(LastErrorText(), "FAILED UVCal: Code 0x8D");
}

// Without a trigger choice the step measures in the software reading mode, and
// the failing step's status is what the host reads afterwards.
TEST_F(CalibrationTest, OnModel128TheReadingModeIsSwitchedAndTheFailureSurvives) {
    g_modelProfile.modelCode = 128;
    SetSim("cal.start", "139");
    ASSERT_TRUE(LockPort());
    EXPECT_EQ(g_instrument.WhiteCal(), 0);
    UnlockPort();
    EXPECT_EQ(LastErrorCode(), 139);
    // The trigger mode is set to 0 for the step and back to 2 afterwards, although the step
    // failed. Those last two commands succeed, and the error code checked above is still the
    // step's 139.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Param Get MeasTriggerMode", "Param Set MeasTriggerMode 0", "CalWhite",
                                                "Param Get MeasTriggerMode", "Param Set MeasTriggerMode 2"}));
}

}  // namespace
