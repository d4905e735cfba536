// The guided calibration with its prompts, wait boxes and failure boxes, answered by
// the test. Needs a display (Xvfb): the boxes are found by class and caption.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "base/error_codes.h"
#include "base/log.h"
#include "base/module_state.h"
#include "include/spectro_driver.h"
#include "sim_instrument_fixture.h"
#include "tests/support/driver_boxes.h"

namespace {

// Runs Calibrate() against the simulated instrument while a second thread answers the boxes it
// raises. A test sets simulator values or arms a fault, starts a BoxAnswerer with one button per
// expected box, calls Calibrate() on its own thread, and joins the answerer before it reads the
// recorded boxes. The checks cover box texts and visible buttons, the last error and the
// simulator's state afterwards. The answerer must be started before Calibrate(), which does not
// return while a box waits for its answer.
constexpr double kBoxDeadlineMs = 10000;

struct SeenBox {
    std::wstring text;
    bool okVisible = false;
    bool cancelVisible = false;
};

// Answers the driver's boxes in order from its own thread while the test's thread
// runs the calibration. A button of 0 leaves the box for the driver to close.
class BoxAnswerer {
public:
    // The thread starts inside the initializer list, and members are built in the order of their
    // declaration. thread_ must therefore stay the last member: Run() reads buttons_ and fills
    // seen_ at once.
    explicit BoxAnswerer(std::vector<int> buttons) : buttons_(std::move(buttons)), thread_([this] { Run(); }) {}
    // Destroying a joinable std::thread ends the process, so this covers a test that leaves
    // without calling Join().
    ~BoxAnswerer() { Join(); }
    // seen_ has no lock, so it may be read only after the thread has ended; that is why the list
    // is handed out here. A second call finds nothing to join and returns the same list.
    const std::vector<SeenBox>& Join() {
        if (thread_.joinable()) thread_.join();
        return seen_;
    }

private:
    void Run() {
        // A box that does not come up, or does not close, within its ten seconds ends the loop.
        // The test then finds too few entries or a wrong result.
        for (int button : buttons_) {
            HWND box = nullptr;
            double start = NowMs();
            while (!(box = boxes::FindBox(0)) && NowMs() - start < kBoxDeadlineMs) Sleep(10);
            if (!box) return;
            // Let the driver finish putting the box up (the wait box hides its OK).
            Sleep(100);
            SeenBox seen;
            seen.text = boxes::BoxText(box);
            seen.okVisible = boxes::ButtonShown(box, IDOK);
            seen.cancelVisible = boxes::ButtonShown(box, IDCANCEL);
            seen_.push_back(seen);
            // Posted rather than sent, so this thread does not block while the driver handles the
            // click.
            if (button) PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
            // The box must be gone before the next search, or FindBox could return it again and
            // the next button would go to the wrong box.
            start = NowMs();
            while (IsWindow(box) && NowMs() - start < kBoxDeadlineMs) Sleep(10);
            if (IsWindow(box)) return;
        }
    }

    std::vector<int> buttons_;
    std::vector<SeenBox> seen_;
    std::thread thread_;
};

class GuidedCalibrationTest : public SimInstrumentTest {
protected:
    void SetUp() override {
        SimInstrumentTest::SetUp();
        g_messageBoxes = 1;
        // Starting from "0" lets a later "1" prove that the run itself calibrated.
        SetSim("calibrated", "0");
    }
    void SoftwareMode() { SetSim("param.MeasTriggerMode", "0"); }
    // The trigger-mode query fails: mode "Unknown", led like Device mode with steps.
    void UnknownMode() { sim_.Arm(sim::Fault::Matching("Param Get MeasTriggerMode").Status(2).Times(0)); }
    // A small count lets each step finish by itself; 1000 keeps it open long enough for a cancel
    // to arrive.
    void TriggeredSteps(int polls) {
        SetSim("cal.start", "7");
        SetSim("cal.polls", std::to_string(polls));
    }
};

TEST_F(GuidedCalibrationTest, SoftwareModePromptsForEachStep) {
    // Also with the switch off, as app-local start-up leaves it: it only silences the
    // failed connect's box.
    for (int messageBoxes : {1, 0}) {
        SCOPED_TRACE(messageBoxes);
        g_messageBoxes = messageBoxes;
        // The first pass leaves "1" here, so the second needs its own reset.
        SetSim("calibrated", "0");
        SoftwareMode();
        BoxAnswerer answers({IDOK, IDOK});
        EXPECT_EQ(Calibrate(), 1) << LastErrorText();
        const auto& seen = answers.Join();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].text, L"Position the Instrument White Calibration Standard and click 'OK'");
        EXPECT_EQ(seen[1].text, L"Position the Black Trap and click 'OK'");
        EXPECT_TRUE(seen[0].okVisible && seen[0].cancelVisible);
        EXPECT_EQ(sim_.GetValue("calibrated"), "1");
        // The screen shown before is shown again at the end.
        EXPECT_EQ(Sent().back().rfind("GUI Set MAIN", 0), 0u);
    }
}

TEST_F(GuidedCalibrationTest, SoftwareModeCancelStopsBeforeTheStep) {
    SoftwareMode();
    BoxAnswerer answers({IDOK, IDCANCEL});
    EXPECT_EQ(Calibrate(), 0);
    EXPECT_EQ(answers.Join().size(), 2u);
    EXPECT_EQ(LastErrorCode(), err::kUserAborted);
    // The white step ran after the first OK. The cancel came at the Black Trap prompt, before that
    // step was started.
    EXPECT_EQ(sim_.GetValue("cal.stepcount"), "1");
}

TEST_F(GuidedCalibrationTest, AFailedStepShowsItsReasonAndKeepsTheCode) {
    struct Case {
        int status;
        const wchar_t* box;
        const char* text;
    };
    const Case cases[] = {
        {139, L"Calibration Error: incorrect Black Trap.", "FAILED Calibration: Incorrect Black Trap."},
        {107, L"Calibration Error: trigger was released prematurely.",
         "FAILED Calibration: Trigger was released prematurely."},
        {2, L"Calibration Error: code 02", "FAILED Calibration: Code 02"},
    };
    for (const Case& c : cases) {
        SoftwareMode();
        sim_.Arm(sim::Fault::Matching("CalBlack Run").Status(c.status));
        // The white step passes and the black one fails, so the three clicks go to the white
        // prompt, the black prompt and the failure box.
        BoxAnswerer answers({IDOK, IDOK, IDOK});
        EXPECT_EQ(Calibrate(), 0) << c.status;
        const auto& seen = answers.Join();
        ASSERT_EQ(seen.size(), 3u) << c.status;
        EXPECT_EQ(seen[2].text, c.box) << c.status;
        EXPECT_FALSE(seen[2].cancelVisible) << c.status;
        // Dismissing the failure box must not replace the instrument's status, for example 139,
        // with another code.
        EXPECT_EQ(LastErrorCode(), c.status);
        EXPECT_STREQ(LastErrorText(), c.text);
    }
}

TEST_F(GuidedCalibrationTest, AWrongWhiteStandardIsNamed) {
    SoftwareMode();
    sim_.Arm(sim::Fault::Matching("CalWhite").Status(141));
    BoxAnswerer answers({IDOK, IDOK});
    EXPECT_EQ(Calibrate(), 0);
    const auto& seen = answers.Join();
    // One prompt and one failure box: after a failed white step the Black Trap is not asked for.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, L"Calibration Error: incorrect or dirty White Calibration Standard.");
    EXPECT_EQ(LastErrorCode(), 141);
}

TEST_F(GuidedCalibrationTest, DeviceModeWaitsForEachTriggeredStep) {
    UnknownMode();
    TriggeredSteps(2);
    // No clicks here: each box must vanish when its step completes, otherwise Run() gives up and
    // the second box is not recorded.
    BoxAnswerer answers({0, 0});
    EXPECT_EQ(Calibrate(), 1) << LastErrorText();
    const auto& seen = answers.Join();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, L"Measure the Instrument White Calibration Standard.");
    EXPECT_EQ(seen[1].text, L"Measure the Black Trap.");
    EXPECT_FALSE(seen[0].okVisible);
    EXPECT_TRUE(seen[0].cancelVisible);
    EXPECT_EQ(sim_.GetValue("calibrated"), "1");
    EXPECT_EQ(g_instrument.GetCalProgress(), 0);
}

TEST_F(GuidedCalibrationTest, DeviceModeFailureEndsTheStepWithItsBox) {
    UnknownMode();
    TriggeredSteps(1);
    // The step starts normally and fails only when it is polled, so the wait box closes by itself
    // and the failure box follows.
    SetSim("cal.done", "140");
    BoxAnswerer answers({0, IDOK});
    EXPECT_EQ(Calibrate(), 0);
    const auto& seen = answers.Join();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, L"Calibration Error: incorrect or dirty White Calibration Standard.");
    EXPECT_EQ(LastErrorCode(), 140);
}

TEST_F(GuidedCalibrationTest, CancellingTheWaitBoxShowsNoBoxAndLeavesTheStepPending) {
    UnknownMode();
    TriggeredSteps(1000);
    BoxAnswerer answers({IDCANCEL});
    EXPECT_EQ(Calibrate(), 0);
    EXPECT_EQ(answers.Join().size(), 1u);
    EXPECT_EQ(LastErrorCode(), err::kUserAborted);
    // Progress stays at 1 because the cancel ends only the host's waiting; a completed run leaves
    // 0.
    EXPECT_EQ(g_instrument.GetCalProgress(), 1);
    EXPECT_EQ(boxes::FindBox(0), nullptr);
}

TEST_F(GuidedCalibrationTest, DeviceModeOnAUvModelAsksForTheTileFirst) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string saved = g_settingsPath;
    // Settings go to a scratch file for this run, which is deleted at the end. GetTempPathA
    // returns a path with a trailing backslash, so the name can follow directly.
    g_settingsPath = std::string(temp) + "test_guided_uv.ini";
    g_modelProfile.modelCode = 497;
    UnknownMode();
    sim_.Arm(sim::Fault::Matching("CalStatus Get").Reply("CalStatus 0x0 UV"));
    TriggeredSteps(1);
    // Only the tile prompt needs a click. The hold box and the three measuring boxes close by
    // themselves.
    BoxAnswerer answers({IDOK, 0, 0, 0, 0});
    EXPECT_EQ(Calibrate(), 1) << LastErrorText();
    const auto& seen = answers.Join();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].text, L"Position the UV Adjustment Tile, close the shoe and hold.\nThen click 'OK'.");
    EXPECT_TRUE(seen[0].okVisible);
    EXPECT_EQ(seen[1].text, L"Continue to hold the shoe closed.");
    EXPECT_FALSE(seen[1].okVisible);
    EXPECT_EQ(seen[2].text, L"Measure the Instrument White Calibration Standard.");
    EXPECT_EQ(seen[3].text, L"Measure the Black Trap.");
    EXPECT_EQ(seen[4].text, L"Measure the UV Adjustment Tile.");
    DeleteFileA(g_settingsPath.c_str());
    g_settingsPath = saved;
}

TEST_F(GuidedCalibrationTest, TheInstrumentsDisplayLeadsOnModelsWithScreens) {
    SetSim("param.MeasTriggerMode", "2");
    BoxAnswerer ok({IDOK});
    EXPECT_EQ(Calibrate(), 1);
    const auto& seen = ok.Join();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"To Calibrate, follow the instructions on the instrument display.\nWhen the calibration "
                            L"process is complete, click 'OK'.");
    // OK leaves the calibration screen as it is, while the cancel below switches the instrument
    // back to its measuring screen.
    EXPECT_EQ(sim_.GetValue("screen"), "CALIBRATE");

    BoxAnswerer cancel({IDCANCEL});
    EXPECT_EQ(Calibrate(), 0);
    EXPECT_EQ(cancel.Join().size(), 1u);
    EXPECT_EQ(LastErrorCode(), err::kUserAborted);
    EXPECT_EQ(sim_.GetValue("screen"), "MEASURE");
}

}  // namespace
