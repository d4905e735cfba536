// The configuration dialog on every model family, in-process: the driver's code and
// its dialog templates linked into this program, the instrument object wired to the
// in-process simulator. Covers what the shipped DLL (one model) cannot show: the
// three templates, the UV models' measurement mode and calibration, and the
// paired-device list.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "base/language.h"
#include "base/module_state.h"
#include "control/model_profile.h"
#include "control/config_code.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/resource_module.h"
#include "test_settings_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/dll_sandbox.h"
#include "tests/support/window_shot.h"

namespace {

// Upper limit in milliseconds for a window to appear or go away. kEndWait is the longer limit for
// Configure itself to return once a button has been pressed, so a hang ends as a failed check.
constexpr DWORD kFindMs = 10000;
constexpr auto kEndWait = std::chrono::seconds(30);

// Every control id of the dialog: each template must hold all of them.
std::vector<int> AllControlIds() {
    std::vector<int> ids = {1, 2, 3, 1010, 1011, 1030, 1032};
    // One check box for each character of the stored AllowedColorSpaces string, in the same order:
    // 1051 is position 0 and 1076 is position 25.
    for (int id = 1051; id <= 1076; ++id) ids.push_back(id);
    for (int id : {1112, 1113, 1114, 1115, 1116, 1117, 1119, 1120, 1121, 1122, 1123, 1124, 1125, 1130, 1131, 1132,
                   1133, 1134, 1135, 1136, 1138, 1139, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149, 1150,
                   1151, 1152, 1153, 1155, 1161, 1163, 1164, 1172, 1173, 1174})
        ids.push_back(id);
    // The illuminant and observer pairs, 24 boxes for the 24 characters of AllowedIllumObs.
    // Position 13, F2/10, is therefore control 1201 + 13 = 1214.
    for (int id = 1201; id <= 1224; ++id) ids.push_back(id);
    return ids;
}

struct Shown {
    std::set<int> inside;  // visible controls within the dialog's client area
    std::vector<std::string> problems;
};

// The visible controls inside the dialog, and every one that sticks out of it or
// whose text does not fit its control in the font it is drawn with.
Shown Inspect(HWND dialog) {
    Shown shown;
    RECT client;
    GetClientRect(dialog, &client);
    // Walks the dialog's direct children only.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        const int id = GetDlgCtrlID(child);
        const RECT r = dialogs::ChildRect(dialog, child);
        // Position decides here, because such a control still has the visible style. One that
        // starts exactly at the right edge counts as out of sight, so only a control that starts
        // inside and ends outside is reported below as crossing the edge.
        if (r.left >= client.right) continue;  // another family's control, kept out of sight
        shown.inside.insert(id);
        if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
            shown.problems.push_back("control " + std::to_string(id) + " crosses the dialog's edge");

        const std::wstring text = boxes::WindowText(child);
        const std::wstring cls = boxes::ClassOf(child);
        if (text.empty() || (cls != L"Button" && cls != L"Static")) continue;
        HDC dc = GetDC(child);
        // A fresh device context holds the system font, so the control's own font has to be
        // selected first or the measured width would be wrong.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
        SIZE extent{};
        // The text is measured as one line, so a label that relies on wrapping would be reported
        // as cut.
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        // The old font goes back before the release, so the control's font does not stay selected
        // in the device context.
        SelectObject(dc, old);
        ReleaseDC(child, dc);
        // The button types are numbers in the low bits of the style, not separate flags, so they
        // are masked out and compared for equality.
        const LONG style = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        const bool box = cls == L"Button" && (style == BS_AUTORADIOBUTTON || style == BS_AUTOCHECKBOX);
        const bool group = cls == L"Button" && style == BS_GROUPBOX;
        // Room a check mark or a frame takes beside the text.
        const LONG room = box ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : group ? 12 : cls == L"Button" ? 6 : 0;
        // A push button 50 pixels wide with a text of 45 fails, since 45 + 6 is more than 50. The
        // height is not compared for a group box, whose caption sits on its frame.
        if (extent.cx + room > r.right - r.left || (!group && extent.cy > r.bottom - r.top))
            shown.problems.push_back("text of control " + std::to_string(id) + " is cut");
    }
    return shown;
}

// Receives a two-element array: found[0] is the window to pass over and found[1] takes the result.
// #32770 is the window class of system dialogs and message boxes. Returning FALSE stops the
// enumeration at the first match.
BOOL CALLBACK FindOtherBox(HWND window, LPARAM param) {
    HWND* found = reinterpret_cast<HWND*>(param);
    if (window == found[0] || !IsWindowVisible(window) || boxes::ClassOf(window) != L"#32770") return TRUE;
    found[1] = window;
    return FALSE;
}

// A box the dialog's thread shows besides the dialog itself; null when there is none.
HWND OtherBox(HWND dialog) {
    HWND found[2] = {dialog, nullptr};
    // Only the windows of the dialog's own thread are enumerated, so a box belonging to another
    // thread is not taken for a prompt of this dialog.
    EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), FindOtherBox, reinterpret_cast<LPARAM>(found));
    return found[1];
}

// The C runtime's locale as a host sets it for the whole process, put back afterwards.
class HostLocale {
public:
    explicit HostLocale(const char* name)
        : saved_(setlocale(LC_ALL, nullptr)), active_(setlocale(LC_ALL, name) != nullptr) {}
    ~HostLocale() { setlocale(LC_ALL, saved_.c_str()); }
    HostLocale(const HostLocale&) = delete;
    HostLocale& operator=(const HostLocale&) = delete;
    bool Active() const { return active_; }

private:
    std::string saved_;
    bool active_;
};

class ConfigDialogModels : public InstrumentFixture {
protected:
    void TearDown() override {
        // The future is still valid only when a test stopped early, for example at a failed
        // ASSERT, because get() in PressAndWait invalidates it. The dialog is then cancelled,
        // since destroying a std::async future blocks until its thread has finished.
        if (running_.valid()) {
            if (HWND dialog = boxes::FindBox(0, L"Configuration")) boxes::Press(dialog, IDCANCEL);
            running_.wait_for(kEndWait);
        }
        // Comes after the wait, because the Configure thread uses g_instrument while the base
        // fixture takes its state down.
        InstrumentFixture::TearDown();
    }

    // The previous Configure must have ended before this call: assigning over a pending std::async
    // future blocks until that earlier call returns.
    HWND OpenDialog() {
        running_ = std::async(std::launch::async, [] { return g_instrument.Configure(); });
        return boxes::FindBox(kFindMs, L"Configuration");
    }

    int PressAndWait(HWND dialog, int id) {
        if (!boxes::Press(dialog, id)) return -1;
        // Waiting with a limit before get() turns a Configure that never returns into -1, a value
        // distinct from the 0 of a cancel and the 1 of an OK. After get() the future is spent, so
        // another press needs a newly opened dialog.
        if (running_.wait_for(kEndWait) != std::future_status::ready) return -1;
        return running_.get();
    }

    static void Screenshot(HWND window, const std::wstring& name) {
        EXPECT_TRUE(SaveWindowPng(window, ScreenshotFolder() + name));
    }

    // Presses Calibrate and answers what the dialog's thread then shows (the guided
    // calibration's prompts are cancelled) until the handler has asked for the
    // calibration status, its last command; what was sent meanwhile.
    std::vector<std::string> CalibrateCancellingPrompts(HWND dialog) {
        EXPECT_TRUE(boxes::Press(dialog, IDC_UV_CALIBRATE));
        int prompts = 0;
        EXPECT_TRUE(boxes::WaitUntil(
            [&] {
                if (HWND prompt = OtherBox(dialog)) {
                    if (boxes::Press(prompt, IDCANCEL) || boxes::Press(prompt, IDOK)) ++prompts;
                    boxes::WaitUntil([prompt] { return !IsWindow(prompt); }, kFindMs);
                }
                const std::vector<std::string> sent = Sent();
                return prompts > 0 && !sent.empty() && sent.back() == "CalStatus Get";
            },
            kFindMs))
            << Lines(Sent());
        return Sent();
    }

    bool WasSent(const std::string& line) const {
        for (const std::string& sent : Sent())
            if (sent == line) return true;
        return false;
    }

    std::future<int> running_;
};

TEST_F(ConfigDialogModels, EachTemplateShowsItsFamilyAndHoldsEveryControl) {
    const struct {
        int model;
        int width, height;  // client size in dialog units
        // Compared as an exact set, so an extra visible control fails as well as a missing one. An
        // empty set means the comparison is left out.
        std::set<int> inside;
        const wchar_t* screenshot;
    } cases[] = {
        {158, 249, 153, {1, 2, 1112, 1174, 1011, 1161, 1113, 1114, 1115, 1116, 1117, 1149, 1150, 1151, 1152},
         L"config_111.png"},
        {134, 216, 145, {1, 2, 1112, 1174, 1011, 1163, 1161, 1149, 1150, 1151, 1152, 1133, 1172, 1173, 3},
         L"config_118.png"},
        // Every control of the large template on a UV model; only the first five
        // colour spaces on the model that offers no more.
        {497, 377, 349, {}, L"config_109_uv.png"},
        {188, 377, 349, {}, L"config_109_188.png"},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        HWND dialog = OpenDialog();
        ASSERT_TRUE(dialog) << c.model;
        // GetDlgItem also finds hidden controls and those out of sight, so this proves that a
        // control exists, not that it can be seen.
        for (int id : AllControlIds()) EXPECT_TRUE(GetDlgItem(dialog, id)) << c.model << " lacks " << id;
        RECT units{0, 0, c.width, c.height};
        // Dialog units depend on the dialog's font. Converting the expected size through the
        // dialog itself makes the comparison hold whatever pixel size the font gives.
        MapDialogRect(dialog, &units);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, units.right) << c.model;
        EXPECT_EQ(client.bottom, units.bottom) << c.model;

        const Shown shown = Inspect(dialog);
        for (const std::string& problem : shown.problems) {
            ADD_FAILURE() << c.model << ": " << problem;
        }
        if (!c.inside.empty()) {
            EXPECT_EQ(shown.inside, c.inside) << c.model;
        }
        // Such a model shows the first five boxes and hides the other 21, although the loop above
        // has found them all in the template.
        if (ModelShowsFewColorSpaces(c.model)) {
            for (int id = 1051; id <= 1055; ++id) EXPECT_TRUE(dialogs::Shown(dialog, id)) << id;
            for (int id = 1056; id <= 1076; ++id) EXPECT_FALSE(dialogs::Shown(dialog, id)) << id;
        }
        // Counted from 1201, these are the pairs at positions 6, 7, 10, 11 and 16 to 19. They are
        // disabled on every model in the table.
        for (int id : {1207, 1208, 1211, 1212, 1217, 1218, 1219, 1220})
            EXPECT_FALSE(dialogs::Enabled(dialog, id)) << c.model << " " << id;
        Screenshot(dialog, c.screenshot);
        // Ends this Configure before the next round switches the model and opens another dialog.
        EXPECT_EQ(PressAndWait(dialog, IDCANCEL), 0) << c.model;
    }
}

TEST_F(ConfigDialogModels, TextsComeFromTheLanguageFile) {
    // One set of texts under the large template's id serves every template.
    const std::string folder = MakeTempFolder("dlglang");
    const std::wstring path = std::wstring(folder.begin(), folder.end()) + L"\\Dm47.wqt";
    // Section 007 goes with the language id 0x0407 set below, whose primary language part is 0x07,
    // German. Key 109 becomes the window title, 1164 the USB label and 78 the first averaging
    // entry. The other texts are left out on purpose to show what happens without an entry.
    const std::wstring content = L"[007]\r\n109=Konfiguration\r\n1164=USB-Kabel\r\n78=Keine\r\n";
    // The byte order mark of UTF-16 little endian. The wide characters follow as raw bytes,
    // without the terminating zero.
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(content.data()), content.size() * sizeof(wchar_t));
    ASSERT_TRUE(WriteWholeFile(std::string(path.begin(), path.end()), bytes));
    // The path and the language are global to the program, so both are put back at the end for the
    // tests that follow.
    const std::wstring savedPath = g_languageFilePath;
    g_languageFilePath = path;
    SetLanguageId(0x0407);

    // The averaging list's texts are checked on the large template's model only.
    const struct {
        int model;
        bool averaging;
    } models[] = {{197, true}, {158, false}};
    for (const auto& [model, averaging] : models) {
        UseModel(model);
        // OpenDialog cannot be used here because it waits for the English title.
        running_ = std::async(std::launch::async, [] { return g_instrument.Configure(); });
        HWND dialog = boxes::FindBox(kFindMs, L"Konfiguration");
        ASSERT_TRUE(dialog) << model;
        EXPECT_EQ(dialogs::Text(dialog, IDC_CONNECTION_USB), L"USB-Kabel") << model;
        EXPECT_EQ(dialogs::Text(dialog, IDC_CONNECTION_BLUETOOTH), L"Bluetooth") << "no entry: the template's text";
        if (averaging) {
            EXPECT_EQ(dialogs::Selected(dialog, IDC_AVERAGING_LIST), L"Keine");
            // The file has no entry for this text, so the built-in English one remains beside the
            // translated first entry.
            EXPECT_EQ(dialogs::Entries(dialog, IDC_AVERAGING_LIST)[1], L"Average of 2");
        }
        EXPECT_EQ(PressAndWait(dialog, IDCANCEL), 0);
    }
    g_languageFilePath = savedPath;
    SetLanguageId(0x0409);
}

TEST_F(ConfigDialogModels, HiddenColorSpaceFlagsAreKeptOnTheSmallListModel) {
    UseModel(188);
    // Positions 1, 2, 24 and 25 are set. The last two belong to boxes 1075 and 1076, which this
    // model does not show.
    Store("AllowedColorSpaces", "01100000000000000000000011");
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialogs::Checked(dialog, 1076));  // hidden, still loaded
    ASSERT_EQ(PressAndWait(dialog, IDOK), 1);
    // OK writes the flags of the hidden boxes too. If it took only the five visible ones, the two
    // trailing ones would turn to zero and the stored choice would be lost.
    EXPECT_EQ(Stored("AllowedColorSpaces"), "01100000000000000000000011");
}

TEST_F(ConfigDialogModels, DifferenceOfLchIsStoredAsItsOwnColorSpace) {
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    // The plain colour difference adds nothing; the named differences stand as they are.
    dialogs::Click(dialog, 1073);
    dialogs::Click(dialog, 1074);
    // The two clicks add a single entry, dEcmc. The two plain colour spaces allowed by default
    // each bring a second entry with a leading d.
    EXPECT_EQ(dialogs::Entries(dialog, IDC_COLORSPACE_LIST),
              (std::vector<std::wstring>{L"L*a*b*", L"dL*a*b*", L"L*C*h", L"dL*C*h", L"dEcmc"}));
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_COLORSPACE_LIST, L"dL*C*h"));
    ASSERT_EQ(PressAndWait(dialog, IDOK), 1);
    ConfigItems items;
    ParseConfigCode(Stored("Config"), items);
    EXPECT_EQ(items.C, 23);

    // Opened again on that code, the dialog finds the entry and keeps 23.
    dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialogs::Selected(dialog, IDC_COLORSPACE_LIST), L"dL*C*h");
    ASSERT_EQ(PressAndWait(dialog, IDOK), 1);
    ParseConfigCode(Stored("Config"), items);
    EXPECT_EQ(items.C, 23);
}

TEST_F(ConfigDialogModels, PairListsKeepTheirChoiceWhileItIsAllowed) {
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_ILLUMOBS_LIST, L"F2/10"));
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_METAMERISM1_LIST, L"D65/10"));
    // Unchecks box 1214, the pair selected in the first list. That list falls back to A/10, the
    // first pair left, while the other list keeps D65/10 because that pair is still allowed.
    dialogs::Click(dialog, IDC_ILLUMOBS_FIRST + 13);  // F2/10 no longer allowed
    EXPECT_EQ(dialogs::Selected(dialog, IDC_ILLUMOBS_LIST), L"A/10");
    EXPECT_EQ(dialogs::Selected(dialog, IDC_METAMERISM1_LIST), L"D65/10");
    // The F11 and F12 boxes refill nothing at once, but count on OK.
    dialogs::Click(dialog, 1221);
    EXPECT_EQ(dialogs::Entries(dialog, IDC_ILLUMOBS_LIST), (std::vector<std::wstring>{L"A/10", L"D65/10"}));
    ASSERT_EQ(PressAndWait(dialog, IDOK), 1);
    // Positions 1 and 9 are A/10 and D65/10. Position 20 comes from box 1221, which counts here
    // although the list above did not show its pair. Position 13 is cleared by the earlier click
    // on F2/10.
    EXPECT_EQ(Stored("AllowedIllumObs"), "010000000100000000001000");
    EXPECT_EQ(g_instrument.settings.metamerismPair1, "D65/10");
}

TEST_F(ConfigDialogModels, WithNoPairAllowedTheStoredPairStays) {
    // I13 is F2/10, a pair other than the default I9, so a fallback to the default would show in
    // the result.
    Store("Config", "M0.A1.S0.B2.T1.P2.C1.I13.H0.U0.N0");
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    // These are the three pairs allowed at the start, positions 1, 9 and 13, so the clicks uncheck
    // them all.
    for (int id : {1202, 1210, 1214}) dialogs::Click(dialog, id);
    EXPECT_TRUE(dialogs::Entries(dialog, IDC_ILLUMOBS_LIST).empty());
    ASSERT_EQ(PressAndWait(dialog, IDOK), 1);
    EXPECT_EQ(Stored("AllowedIllumObs"), std::string(24, '0'));
    ConfigItems items;
    ParseConfigCode(Stored("Config"), items);
    EXPECT_EQ(items.I, 13);
}

TEST_F(ConfigDialogModels, DeviceListHoldsThePairedInstruments) {
    // The second stored name is not among the paired devices. It is neither added to the list nor
    // replaced by another selection until the user chooses one.
    const struct {
        const char* stored;
        const wchar_t* selected;
    } cases[] = {{"Dize_4711", L"Dize_4711"}, {"Dize_9999", L""}};
    for (const auto& c : cases) {
        Store("Connection", c.stored);
        HWND dialog = OpenDialog();
        ASSERT_TRUE(dialog) << c.stored;
        // Only the instruments' names, not every paired device.
        EXPECT_EQ(dialogs::Entries(dialog, IDC_DEVICE_LIST), std::vector<std::wstring>{L"Dize_4711"});
        EXPECT_EQ(dialogs::Selected(dialog, IDC_DEVICE_LIST), c.selected) << c.stored;
        EXPECT_TRUE(dialogs::Checked(dialog, IDC_CONNECTION_BLUETOOTH));
        ASSERT_TRUE(dialogs::Choose(dialog, IDC_DEVICE_LIST, L"Dize_4711"));
        ASSERT_EQ(PressAndWait(dialog, IDOK), 1) << c.stored;
        EXPECT_EQ(Stored("Connection"), "Dize_4711");
    }
}

TEST_F(ConfigDialogModels, UvModeActsAtOnceAndTheTargetIsChecked) {
    UseModel(497);
    ConnectSim();
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialogs::Entries(dialog, IDC_MODE_LIST),
              (std::vector<std::wstring>{L"Tungsten", L"UV_D65", L"UV_ADJ1", L"UV_ADJ2"}));
    EXPECT_EQ(dialogs::Selected(dialog, IDC_MODE_LIST), L"Tungsten");
    EXPECT_FALSE(dialogs::Enabled(dialog, IDC_UV_CALIBRATE));

    sim_.Log().Clear();
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_MODE_LIST, L"UV_ADJ1"));
    EXPECT_TRUE(WasSent("Param Set MeasLampMode 1")) << Lines(Sent());
    EXPECT_TRUE(WasSent("Param Set UVSetting 1")) << Lines(Sent());
    EXPECT_TRUE(WasSent("CalUV Get UVInc Whiteness"));
    EXPECT_EQ(dialogs::Text(dialog, IDC_UV_TARGET_EDIT), L"95.00");
    EXPECT_TRUE(dialogs::Enabled(dialog, IDC_UV_CALIBRATE));

    const struct {
        const wchar_t* target;
        const wchar_t* message;  // null: accepted and sent
        const char* sent;
    } targets[] = {
        {L"9.99", L"Target value must be between 10 and 200", nullptr},
        {L"200.01", L"Target value must be between 10 and 200", nullptr},
        {L"nan", L"Target value must be between 10 and 200", nullptr},
        {L"10", nullptr, "CalUV Set UVinc Whiteness 10.000000"},
        {L"200", nullptr, "CalUV Set UVinc Whiteness 200.000000"},
    };
    const std::wstring caption = ApplicationName();
    for (const auto& t : targets) {
        SetDlgItemTextW(dialog, IDC_UV_TARGET_EDIT, t.target);
        sim_.Log().Clear();
        if (t.message) {
            ASSERT_TRUE(boxes::Press(dialog, IDC_UV_CALIBRATE));
            HWND box = boxes::FindBox(kFindMs, caption);
            ASSERT_TRUE(box) << "no message for " << t.target;
            EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
            EXPECT_EQ(boxes::BoxText(box), t.message);
            boxes::Press(box, IDOK);
            EXPECT_TRUE(boxes::WaitUntil([box] { return !IsWindow(box); }, kFindMs));
            EXPECT_TRUE(Sent().empty()) << Lines(Sent());
        } else {
            // The guided calibration follows the stored target: its prompt is cancelled,
            // and the handler ends by asking for the calibration status.
            const std::vector<std::string> sent = CalibrateCancellingPrompts(dialog);
            ASSERT_GE(sent.size(), 4u) << Lines(sent);
            EXPECT_EQ(sent[2], t.sent) << Lines(sent);
            EXPECT_EQ(sent[3], "CalUV Store") << Lines(sent);
        }
    }

    // Tungsten cannot be calibrated.
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_MODE_LIST, L"Tungsten"));
    EnableWindow(GetDlgItem(dialog, IDC_UV_CALIBRATE), TRUE);
    ASSERT_TRUE(boxes::Press(dialog, IDC_UV_CALIBRATE));
    HWND box = boxes::FindBox(kFindMs, caption);
    ASSERT_TRUE(box);
    EXPECT_EQ(boxes::BoxText(box), L"Cannot calibrate UV in 'Tungston' mode.");
    boxes::Press(box, IDOK);
    EXPECT_TRUE(boxes::WaitUntil([box] { return !IsWindow(box); }, kFindMs));
    EXPECT_EQ(PressAndWait(dialog, IDCANCEL), 0);
}

// A host that sets its own locale, one with a decimal comma, after the driver's start:
// the target is still read from the instrument and from the box, and sent, with a
// decimal point.
TEST_F(ConfigDialogModels, UvTargetKeepsItsDecimalPointUnderTheHostsLocale) {
    UseModel(497);
    ConnectSim();
    sim_.Modify([](sim::InstrumentState& s) { s.uvTarget.whiteness = 150.5; });
    const HostLocale german("German");
    ASSERT_TRUE(german.Active());
    ASSERT_STREQ(localeconv()->decimal_point, ",");

    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialogs::Choose(dialog, IDC_MODE_LIST, L"UV_D65"));
    EXPECT_EQ(dialogs::Text(dialog, IDC_UV_TARGET_EDIT), L"150.50");
    SetDlgItemTextW(dialog, IDC_UV_TARGET_EDIT, L"97.5");
    sim_.Log().Clear();
    const std::vector<std::string> sent = CalibrateCancellingPrompts(dialog);
    ASSERT_GE(sent.size(), 3u) << Lines(sent);
    EXPECT_EQ(sent[2], "CalUV Set UVinc Whiteness 97.500000") << Lines(sent);
    EXPECT_EQ(PressAndWait(dialog, IDCANCEL), 0);
}

}  // namespace
