// The configuration dialog and the Bluetooth help end to end: the real DLL over a COM
// port to the native simulator, Configure run on a thread of its own while the test
// finds the dialog on screen and works it as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "control/config_code.h"
#include "dialogs/dialog_ids.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/window_shot.h"
#include "tests/win/test_connect_rig.h"

namespace {

using conntest::ConnectedDriver;
using conntest::IntFn;
using TextArgFn = int (*)(const char*);

constexpr DWORD kFindMs = 10000;
constexpr auto kEndWait = std::chrono::seconds(30);

std::vector<std::string> Matching(const std::vector<std::string>& log, const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ConfigDialogTest : public ConnectedDriver {
protected:
    void SetUp() override {
        ConnectedDriver::SetUp();
        if (HasFatalFailure()) return;
        configure_ = dll_->Get<IntFn>("Configure");
        setConfiguration_ = dll_->Get<TextArgFn>("SetConfiguration");
        ASSERT_TRUE(configure_ && setConfiguration_);
        ASSERT_TRUE(sim_.Set("transforms", "Cyan Magenta"));
    }

    void TearDown() override {
        // A dialog a failed test left open is cancelled, so the driver can unload.
        if (running_.valid()) {
            if (HWND dialog = boxes::FindBox(0, L"Configuration")) boxes::Press(dialog, IDCANCEL);
            running_.wait_for(kEndWait);
        }
        ConnectedDriver::TearDown();
    }

    // Starts Configure on its own thread and waits for its dialog.
    HWND OpenDialog() {
        running_ = std::async(std::launch::async, configure_);
        return boxes::FindBox(kFindMs, L"Configuration");
    }

    // Presses a button and waits for Configure's answer; -1 when it did not come.
    int PressAndWait(HWND dialog, int id) {
        if (!boxes::Press(dialog, id)) return -1;
        if (running_.wait_for(kEndWait) != std::future_status::ready) return -1;
        return running_.get();
    }

    std::string Stored(const char* key) const {
        char value[512] = {};
        GetPrivateProfileStringA("Options", key, "<missing>", value, sizeof value, (data_ + "\\Zu47VE+ZUZ.ini").c_str());
        return value;
    }

    static void Screenshot(HWND window, const wchar_t* name) {
        EXPECT_TRUE(SaveWindowPng(window, ScreenshotFolder() + name));
    }

    IntFn configure_ = nullptr;
    TextArgFn setConfiguration_ = nullptr;
    std::future<int> running_;
};

TEST_F(ConfigDialogTest, OkStoresAndSendsTheChoices) {
    ASSERT_TRUE(sim_.Set("profiling.loaded", "1"));
    ASSERT_TRUE(sim_.Set("profiling.enabled", "1"));
    ASSERT_EQ(connect_(), 1) << errorText_();
    // The switch that silences the failed-connect box leaves the dialog alone.
    ASSERT_EQ(setConfiguration_("HIDEUI"), 1);
    sim_.ClearLog();

    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog) << "no configuration dialog appeared";
    Screenshot(dialog, L"config_109.png");

    // What the dialog shows: the instrument's values and the stored allowed lists.
    EXPECT_EQ(dialogs::Entries(dialog, IDC_COLORSPACE_LIST),
              (std::vector<std::wstring>{L"L*a*b*", L"dL*a*b*", L"L*C*h", L"dL*C*h"}));
    EXPECT_EQ(dialogs::Selected(dialog, IDC_COLORSPACE_LIST), L"L*a*b*");
    EXPECT_EQ(dialogs::Entries(dialog, IDC_ILLUMOBS_LIST), (std::vector<std::wstring>{L"A/10", L"D65/10", L"F2/10"}));
    EXPECT_EQ(dialogs::Selected(dialog, IDC_ILLUMOBS_LIST), L"D65/10");
    EXPECT_EQ(dialogs::Entries(dialog, IDC_TRANSFORM_LIST), (std::vector<std::wstring>{L"OFF", L"Cyan", L"Magenta"}));
    EXPECT_EQ(dialogs::Selected(dialog, IDC_AVERAGING_LIST), L"None");
    EXPECT_TRUE(dialogs::Checked(dialog, IDC_TRIGGER_BUTTON));  // the instrument's 2 is "Button Press"
    EXPECT_TRUE(dialogs::Checked(dialog, IDC_BEEPER_HIGH));
    EXPECT_TRUE(dialogs::Checked(dialog, IDC_PROFILING_CHECK));
    // The stored connection names a "Dize" port: Bluetooth, with the device choice open.
    EXPECT_TRUE(dialogs::Checked(dialog, IDC_CONNECTION_BLUETOOTH));
    EXPECT_TRUE(dialogs::Enabled(dialog, IDC_DEVICE_LIST));
    // Not a UV model: no measurement modes, no UV calibration.
    EXPECT_FALSE(dialogs::Shown(dialog, IDC_MODE_LIST));
    EXPECT_FALSE(dialogs::Shown(dialog, IDC_UV_GROUP));
    EXPECT_FALSE(dialogs::Shown(dialog, IDC_UV_CALIBRATE));

    dialogs::Click(dialog, IDC_TRIGGER_BOTH);
    dialogs::Click(dialog, IDC_STORAGE_ON);
    dialogs::Click(dialog, IDC_BEEPER_LOW);
    dialogs::Click(dialog, IDC_POWER_MAXIMUM);
    dialogs::Click(dialog, IDC_ORIENTATION_LEFT);
    dialogs::Click(dialog, IDC_PROFILING_CHECK);
    dialogs::Click(dialog, IDC_CONNECTION_USB);
    EXPECT_FALSE(dialogs::Enabled(dialog, IDC_DEVICE_LIST));
    dialogs::Click(dialog, IDC_COLORSPACE_FIRST + 3);  // XYZ
    EXPECT_EQ(dialogs::Entries(dialog, IDC_COLORSPACE_LIST).size(), 6u);
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_COLORSPACE_LIST, L"dXYZ"));
    dialogs::Click(dialog, IDC_ILLUMOBS_FIRST + 3);  // C/10
    EXPECT_EQ(dialogs::Selected(dialog, IDC_ILLUMOBS_LIST), L"D65/10");  // kept through the refill
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_ILLUMOBS_LIST, L"C/10"));
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_METAMERISM1_LIST, L"D65/10"));
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_METAMERISM2_LIST, L"F2/10"));
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_AVERAGING_LIST, L"Average of 4"));
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_TRANSFORM_LIST, L"Magenta"));

    ASSERT_EQ(PressAndWait(dialog, IDOK), 1) << errorText_();

    EXPECT_EQ(Stored("AllowedColorSpaces"), "01110000000000000000000000");
    EXPECT_EQ(Stored("AllowedIllumObs"), "010100000100010000000000");
    EXPECT_EQ(Stored("Connection"), "USB");
    ConfigItems items;
    ParseConfigCode(Stored("Config"), items);
    const int expected[] = {4, 1, 0, 1, 2, 3, 28, 3, 1, 0};
    const int got[] = {items.A, items.S, items.M, items.B, items.T, items.P, items.C, items.I, items.H, items.N};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(got))) << Stored("Config");

    const std::vector<std::string> log = conntest::WithoutPolls(sim_.LogTexts());
    const std::vector<std::string> sets = Matching(log, "Param Set");
    for (const char* line : {"Param Set Metamerism1 9", "Param Set Metamerism2 13", "Param Set MeasAverageNum 4",
                             "Param Set AllowSampleStore 1", "Param Set VolumeLevel 1", "Param Set MeasTriggerMode 3",
                             "Param Set PowerManagement 3", "Param Set ColorSpace 28", "Param Set IllumObs 3",
                             "Param Set Handedness 1"})
        EXPECT_TRUE(Holds(sets, line)) << line << Lines(sets);
    const std::vector<std::string> model = Matching(log, "ModelConfig Set");
    EXPECT_TRUE(Holds(model, "ModelConfig Set AllowedColorSpaces LAB LCH XYZ")) << Lines(model);
    EXPECT_TRUE(Holds(model, "ModelConfig Set AllowedIllumObs A/10 C/10 D65/10 F2/10")) << Lines(model);
    EXPECT_TRUE(Holds(log, "ModelConfig Store"));
    EXPECT_TRUE(Holds(log, "Transform Select Magenta"));
    EXPECT_TRUE(Holds(log, "Vadaveda set disabled"));
}

// The list's last entry, "Average of 9", lies beyond what the instrument averages: it
// stores the most it takes, never no averaging at all.
TEST_F(ConfigDialogTest, TheLastAveragingEntryStoresTheHighestAverage) {
    ASSERT_EQ(connect_(), 1) << errorText_();
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog) << "no configuration dialog appeared";
    ASSERT_EQ(dialogs::Entries(dialog, IDC_AVERAGING_LIST).back(), L"Average of 9");
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_AVERAGING_LIST, L"Average of 9"));
    sim_.ClearLog();
    ASSERT_EQ(PressAndWait(dialog, IDOK), 1) << errorText_();
    ConfigItems items;
    ParseConfigCode(Stored("Config"), items);
    EXPECT_EQ(items.A, 8) << Stored("Config");
    EXPECT_TRUE(Holds(conntest::WithoutPolls(sim_.LogTexts()), "Param Set MeasAverageNum 8"));

    dialog = OpenDialog();
    ASSERT_TRUE(dialog) << "no configuration dialog appeared";
    EXPECT_EQ(dialogs::Selected(dialog, IDC_AVERAGING_LIST), L"Average of 8");
    EXPECT_EQ(PressAndWait(dialog, IDCANCEL), 0);
}

TEST_F(ConfigDialogTest, CancelChangesNothing) {
    ASSERT_EQ(connect_(), 1) << errorText_();
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog) << "no configuration dialog appeared";
    // What the dialog's own refresh left is what must still be there afterwards.
    const std::string config = Stored("Config"), spaces = Stored("AllowedColorSpaces"),
                      pairs = Stored("AllowedIllumObs"), connection = Stored("Connection");
    sim_.ClearLog();

    dialogs::Click(dialog, IDC_TRIGGER_SOFTWARE);
    dialogs::Click(dialog, IDC_CONNECTION_USB);
    dialogs::Click(dialog, IDC_COLORSPACE_FIRST + 3);
    dialogs::Click(dialog, IDC_ILLUMOBS_FIRST);
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_AVERAGING_LIST, L"Average of 8"));
    ASSERT_EQ(PressAndWait(dialog, IDCANCEL), 0);

    EXPECT_EQ(errorCode_(), 20508);
    EXPECT_EQ(Stored("Config"), config);
    EXPECT_EQ(Stored("AllowedColorSpaces"), spaces);
    EXPECT_EQ(Stored("AllowedIllumObs"), pairs);
    EXPECT_EQ(Stored("Connection"), connection);
    const std::vector<std::string> log = conntest::WithoutPolls(sim_.LogTexts());
    EXPECT_TRUE(log.empty()) << Lines(log);
}

// A settings file that cannot be written (a folder stands at its name): a confirmed
// dialog then fails with 20500, connected or not, and sends none of the choices it
// could not keep, nor the old code in their place.
TEST_F(ConfigDialogTest, OkThatCannotStoreTheChoicesFailsAndSendsNothing) {
    ASSERT_EQ(connect_(), 1) << errorText_();
    const std::string settings = data_ + "\\Zu47VE+ZUZ.ini";
    ASSERT_TRUE(DeleteFileA(settings.c_str()));
    ASSERT_TRUE(CreateDirectoryA(settings.c_str(), nullptr));
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "not connected");
        if (!connected) disconnect_();
        HWND dialog = OpenDialog();
        ASSERT_TRUE(dialog) << "no configuration dialog appeared";
        ASSERT_TRUE(dialogs::Choose(dialog, IDC_COLORSPACE_LIST, L"dL*C*h"));
        sim_.ClearLog();
        EXPECT_EQ(PressAndWait(dialog, IDOK), 0);
        EXPECT_EQ(errorCode_(), 20500) << errorText_();
        const std::vector<std::string> log = conntest::WithoutPolls(sim_.LogTexts());
        EXPECT_TRUE(log.empty()) << Lines(log);
    }
}

TEST_F(ConfigDialogTest, OkWithoutAnInstrumentKeepsWhatItDidNotShow) {
    // Nothing connected and nothing stored: the dialog shows the defaults the driver
    // would apply, and OK stores exactly those; the Bluetooth choice without a device
    // keeps the stored connection.
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog) << "no configuration dialog appeared";
    EXPECT_TRUE(dialogs::Checked(dialog, IDC_POWER_NORMAL));
    EXPECT_TRUE(dialogs::Checked(dialog, IDC_CONNECTION_BLUETOOTH));
    EXPECT_EQ(dialogs::Selected(dialog, IDC_DEVICE_LIST), L"");
    sim_.ClearLog();
    ASSERT_EQ(PressAndWait(dialog, IDOK), 1) << errorText_();
    EXPECT_EQ(Stored("Config"), "M1.A1.S0.B2.T1.P2.C1.I9.H0.U0.N0");
    EXPECT_EQ(Stored("Connection"), port_ + " Dize");
    EXPECT_TRUE(sim_.LogTexts().empty());
}

TEST_F(ConfigDialogTest, BluetoothHelpShowsItsTextAndFollowsTheSize) {
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog) << "no configuration dialog appeared";
    ASSERT_TRUE(dialogs::Enabled(dialog, IDC_BT_HELP_BUTTON));
    ASSERT_TRUE(boxes::Press(dialog, IDC_BT_HELP_BUTTON));
    HWND help = boxes::FindBox(kFindMs, L"Bluetooth Help");
    ASSERT_TRUE(help) << "no help window appeared";
    EXPECT_EQ(GetWindow(help, GW_OWNER), dialog);

    HWND text = GetDlgItem(help, IDC_BT_HELP_TEXT);
    ASSERT_TRUE(text);
    EXPECT_EQ(boxes::ClassOf(text), L"RichEdit20W");
    // The control holds the help's words, not the RTF source they were written in.
    const std::wstring words = boxes::WindowText(text);
    EXPECT_NE(words.find(L"Pairing the instrument"), std::wstring::npos) << words.substr(0, 200);
    EXPECT_NE(words.find(L"Unplug the USB cable"), std::wstring::npos);
    EXPECT_EQ(words.find(L"\\rtf"), std::wstring::npos);
    EXPECT_EQ(words.find(L"\\par"), std::wstring::npos);
    Screenshot(help, L"bluetooth_help.png");

    for (SIZE size : {SIZE{640, 420}, SIZE{900, 700}}) {
        ASSERT_TRUE(SetWindowPos(help, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER));
        RECT client;
        GetClientRect(help, &client);
        const RECT inside = dialogs::ChildRect(help, text);
        EXPECT_EQ(inside.left, 5);
        EXPECT_EQ(inside.top, 5);
        EXPECT_EQ(client.right - inside.right, 5) << size.cx;
        EXPECT_EQ(client.bottom - inside.bottom, 5) << size.cy;
    }

    PostMessageW(help, WM_CLOSE, 0, 0);
    EXPECT_TRUE(boxes::WaitUntil([help] { return !IsWindow(help); }, kFindMs));
    EXPECT_EQ(PressAndWait(dialog, IDCANCEL), 0);
}

TEST_F(ConfigDialogTest, FailedLegacyInitializeOpensTheDialog) {
    // A port that does not exist: the connect fails and the old interface offers the
    // configuration (on the large template) before it tries again.
    WriteConnection("COM98 Dize");
    auto initialize = dll_->Get<int (*)(int)>("Instrument_Initialize");
    ASSERT_TRUE(initialize);
    running_ = std::async(std::launch::async, [initialize] { return initialize(0); });
    // First the old interface's own box: the instrument does not answer.
    HWND box = boxes::FindBox(kFindMs);
    ASSERT_TRUE(box) << "no message box appeared";
    EXPECT_NE(boxes::BoxText(box).find(L"not responding"), std::wstring::npos) << boxes::BoxText(box);
    boxes::Press(box, IDOK);
    HWND dialog = boxes::FindBox(kFindMs, L"Configuration");
    ASSERT_TRUE(dialog) << "no configuration dialog appeared";
    EXPECT_TRUE(GetDlgItem(dialog, IDC_ALLOWED_COLORSPACES_GROUP) && dialogs::Shown(dialog, IDC_RESULT_GROUP));
    EXPECT_EQ(PressAndWait(dialog, IDCANCEL), 0);
}

}  // namespace
