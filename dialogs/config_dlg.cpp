/*
 * Runs the configuration dialog: the stored configuration code is unpacked into members and
 * controls when the window opens, and packed and written back on OK. Control messages go through a
 * table that maps id ranges and notifications to member handlers, while DoDataExchange moves the
 * radio groups and the profiling box between controls and members. The check boxes decide what the
 * colour space and pair lists offer, so the boxes have to be set before those lists are filled. A
 * change of UV mode and the UV calibration reach the instrument at once, so Cancel does not take
 * them back.
 */
#include "dialogs/config_dlg.h"

#include <algorithm>
#include <vector>

#include "base/decimal_number.h"
#include "base/error_codes.h"
#include "base/language.h"
#include "base/log.h"
#include "base/string_ids.h"
#include "base/text_util_ansi.h"
#include "control/instrument.h"
#include "control/model_profile.h"
#include "control/setting_names.h"
#include "control/settings_file.h"
#include "dialogs/bt_help.h"
#include "dialogs/config_lists.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/resource_module.h"
#include "link/port_text.h"
#include "ui/dialog_instance.h"
#include "ui/localise_dialog.h"

namespace {

constexpr unsigned kUvCommandTimeoutMs = 3000;
// Both end ids count, hence the + 1. The ids are taken as one unbroken run: box i is reached as
// the first id plus i.
constexpr int kColorSpaceBoxes = IDC_COLORSPACE_LAST - IDC_COLORSPACE_FIRST + 1;
// The boxes a model that shows few colour spaces keeps visible, from the first.
constexpr int kFewColorSpaceBoxes = 5;
constexpr int kIllumObsBoxes = IDC_ILLUMOBS_LAST - IDC_ILLUMOBS_FIRST + 1;
// Only these pair boxes refill the pair lists when clicked; the F11 and F12 boxes
// change the stored flags on OK alone.
constexpr int kLastRefillingIllumObsBox = 1216;
// The language file holds one set of texts for all three templates, under this id.
constexpr int kLocalisedDialogId = IDD_CONFIG_LARGE;
// The averaging list's entries, in the order of item A.
constexpr int kAveragingStrings[] = {textid::kAverageNone, textid::kAverageOf2, textid::kAverageOf3,
                                     textid::kAverageOf4,  textid::kAverageOf5, textid::kAverageOf6,
                                     textid::kAverageOf7,  textid::kAverageOf8, textid::kAverageOf9};
// The index is both item U of the configuration code and the row in the mode list, and the text is
// what SetOption receives, so the order must stay as it is. Index 0 is the mode in which the UV
// controls are disabled.
const char* const kModes[] = {"Tungsten", "UV_D65", "UV_ADJ1", "UV_ADJ2"};
constexpr int kModeCount = 4;
constexpr int kUvControls[] = {IDC_UV_GROUP, IDC_UV_TARGET_LABEL, IDC_UV_TARGET_EDIT, IDC_UV_CALIBRATE};
// Both limits are themselves accepted: 10 and 200 pass, 9.9 and 200.1 are refused. The message in
// OnUvCalibrate spells out the same two numbers, so they have to change together.
constexpr double kMinUvTarget = 10.0;
constexpr double kMaxUvTarget = 200.0;

std::vector<std::wstring> Wide(const std::vector<std::string>& texts) {
    std::vector<std::wstring> wide;
    for (const std::string& text : texts) wide.push_back(WidenAnsi(text));
    return wide;
}

// Reads the entries back from the control, not from the vector that filled it, so a position found
// in the result is a row of the list as it stands.
std::vector<std::string> NarrowEntries(HWND dialog, int id) {
    std::vector<std::string> entries;
    for (const std::wstring& entry : dlg::ListEntries(dialog, id)) entries.push_back(NarrowAnsi(entry));
    return entries;
}

// Selects the entry equal to `text` (case ignored), else the first.
void SelectEqualOrFirst(HWND dialog, int id, const std::string& text) {
    const int position = EntryEqualNoCase(NarrowEntries(dialog, id), text);
    dlg::Select(dialog, id, position < 0 ? 0 : position);
}

// Flag i belongs to box firstId + i. InitFullSettings uses the same numbering when it sets the
// boxes from the stored text, so the two must stay in step.
std::string Flags(HWND dialog, int firstId, int count) {
    std::vector<bool> flags;
    for (int i = 0; i < count; ++i) flags.push_back(dlg::Checked(dialog, firstId + i));
    return FlagText(flags);
}

}  // namespace

// Each row ties the first button of a group to the member that holds the position of the chosen
// button within that group. For the connection group, 0 is USB and 1 is Bluetooth.
const ConfigDlg::RadioBinding ConfigDlg::kRadios[] = {
    {IDC_TRIGGER_FIRST, &ConfigDlg::trigger_},   {IDC_STORAGE_OFF, &ConfigDlg::storage_},
    {IDC_BEEPER_OFF, &ConfigDlg::beeper_},       {IDC_POWER_DISABLED, &ConfigDlg::power_},
    {IDC_ORIENTATION_RIGHT, &ConfigDlg::orientation_}, {IDC_CONNECTION_USB, &ConfigDlg::connection_},
};

// Id ranges include both ends, and OnCommand stops at the first row that matches id and
// notification. A notification without a row, such as a click on a pair box above
// kLastRefillingIllumObsBox, runs no handler.
const ConfigDlg::CommandBinding ConfigDlg::kCommands[] = {
    {IDC_BT_HELP_BUTTON, IDC_BT_HELP_BUTTON, BN_CLICKED, &ConfigDlg::OnBluetoothHelp},
    {IDC_CONNECTION_USB, IDC_CONNECTION_USB, BN_CLICKED, &ConfigDlg::OnConnectionChange},
    {IDC_CONNECTION_BLUETOOTH, IDC_CONNECTION_BLUETOOTH, BN_CLICKED, &ConfigDlg::OnConnectionChange},
    {IDC_UV_CALIBRATE, IDC_UV_CALIBRATE, BN_CLICKED, &ConfigDlg::OnUvCalibrate},
    {IDC_MODE_LIST, IDC_MODE_LIST, CBN_SELCHANGE, &ConfigDlg::OnMeasurementModeChange},
    {IDC_COLORSPACE_FIRST, IDC_COLORSPACE_LAST, BN_CLICKED, &ConfigDlg::RebuildColorSpaceCombo},
    {IDC_ILLUMOBS_FIRST, kLastRefillingIllumObsBox, BN_CLICKED, &ConfigDlg::RefillIllumObsCombos},
    {IDOK, IDOK, BN_CLICKED, &ConfigDlg::OnOK},
    {IDCANCEL, IDCANCEL, BN_CLICKED, &ConfigDlg::OnCancel},
};

ConfigDlg::ConfigDlg(int templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

INT_PTR ConfigDlg::DoModal() {
    // Taken once before the window exists, so that filling the controls and storing them on OK go
    // by the same model.
    model_ = g_modelProfile.modelCode;
    // The object itself travels as the dialog's start parameter. The call returns only when the
    // dialog has closed, so the object outlives its window.
    const INT_PTR result = DialogBoxParamW(ResourceModule(), MAKEINTRESOURCEW(templateId_), parent_, DialogProc,
                                           reinterpret_cast<LPARAM>(this));
    // Confirmed, but not all of it could be stored: the pair says why.
    if (result == IDOK && !stored_) return -1;
    // DialogBoxParamW reports its own failures as 0 or -1, and both fall through to the error
    // below.
    if (result == IDOK || result == IDCANCEL) return result;
    // No window could be made: say so, rather than let the caller read a cancel.
    LogError(err::kDialogUnavailable, errtext::kDialogUnavailable);
    return -1;
}

INT_PTR CALLBACK ConfigDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ConfigDlg* self = DialogInstance<ConfigDlg>(window, message, lParam);
    // Without an object for this window the message is left to the dialog manager's default
    // handling.
    if (!self) return FALSE;
    if (message == WM_INITDIALOG) {
        // Has to be set before OnInitDialog, which reaches every control through window_.
        self->window_ = window;
        return self->OnInitDialog();
    }
    if (message == WM_COMMAND) {
        self->OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// With save the controls are copied into the members, without it the members into the controls. A
// save overwrites every bound member, so it must not run before the controls show the loaded
// values.
void ConfigDlg::DoDataExchange(bool save) {
    for (const RadioBinding& radio : kRadios) {
        if (save) this->*radio.value = dlg::CheckedRadio(window_, radio.firstId);
        else dlg::CheckRadio(window_, radio.firstId, this->*radio.value);
    }
    if (save) profiling_ = dlg::Checked(window_, IDC_PROFILING_CHECK) ? 1 : 0;
    else dlg::SetChecked(window_, IDC_PROFILING_CHECK, profiling_ == 1);
}

void ConfigDlg::OnCommand(int id, int notification) {
    for (const CommandBinding& command : kCommands) {
        if (id >= command.firstId && id <= command.lastId && notification == command.notification) {
            (this->*command.handler)();
            return;
        }
    }
}

BOOL ConfigDlg::OnInitDialog() {
    DoDataExchange(false);
    LocaliseDialog(kLocalisedDialogId, window_);

    // For a model with few colour spaces the loop starts at 5 and hides the boxes from there on;
    // for the others it starts at its own end and does nothing.
    for (int i = ModelShowsFewColorSpaces(model_) ? kFewColorSpaceBoxes : kColorSpaceBoxes; i < kColorSpaceBoxes; ++i) {
        dlg::SetChecked(window_, IDC_COLORSPACE_FIRST + i, false);
        dlg::Show(window_, IDC_COLORSPACE_FIRST + i, false);
    }

    g_instrument.UpdateInsrumentStatus(1);

    // The stored code with every item in range: an item the code lacks shows the
    // value the driver would apply for it, so OK without a change changes nothing.
    code_ = g_instrument.GetConfiguration();
    // The merge alters this copy; code_ keeps the code as it was read until OnOK replaces it.
    ConfigCode shown = code_;
    MergeConfigCode(model_, shown, nullptr);
    ConfigItems stored;
    ParseConfigCode(shown, stored);
    storage_ = stored.S;
    connection_ = stored.M;
    beeper_ = stored.B;
    trigger_ = stored.T;
    power_ = stored.P;
    orientation_ = stored.H;
    mode_ = stored.U;
    profiling_ = stored.N;
    averaging_ = stored.A;
    colorSpace_ = stored.C;
    illumObs_ = stored.I;

    // Disconnect resets these texts from any thread: they are copied under their lock.
    const std::vector<std::string> transforms =
        TransformEntries(g_instrument.SharedText(g_instrument.settings.transformList));
    const std::string selectedTransform = g_instrument.SharedText(g_instrument.settings.selectedTransform);
    dlg::FillList(window_, IDC_TRANSFORM_LIST, Wide(transforms));
    // Row 0 stands in when the stored transform is not in the list.
    int transform = 0;
    for (std::size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i] == selectedTransform) {
            transform = static_cast<int>(i);
            break;
        }
    dlg::Select(window_, IDC_TRANSFORM_LIST, transform);

    // Disabling a box leaves its check mark alone, so OK still reads and stores the value shown
    // here.
    if (g_instrument.settings.profilingState == 'B') dlg::Enable(window_, IDC_PROFILING_CHECK, false);

    // Replaces the item M loaded above: the radio buttons follow the Connection_Method setting,
    // which is also what OnOK writes on models with extended parameters.
    connection_ = MethodUsesBluetoothLink(g_instrument.GetOption("Connection_Method")) ? 1 : 0;
    // Has to come before InitFullSettings, which ends in OnConnectionChange. That handler reads
    // the controls back into the members, and radios not yet set would overwrite the loaded
    // values.
    DoDataExchange(false);

    if (ModelHasExtendedParameters(model_)) InitFullSettings(stored);

    if (ModelHasUv(model_)) {
        dlg::FillList(window_, IDC_MODE_LIST, Wide(std::vector<std::string>(kModes, kModes + kModeCount)));
        dlg::Select(window_, IDC_MODE_LIST, mode_);
        // A selection made by the program sends no CBN_SELCHANGE, so the handler is called
        // directly. For a mode other than 0 it also asks the instrument for the UV target, so
        // opening the dialog can wait for a reply.
        OnMeasurementModeChange();
    } else {
        dlg::Show(window_, IDC_MODE_LIST, false);
        for (int id : kUvControls) dlg::Show(window_, id, false);
    }
    return TRUE;
}

// Works in a fixed order: first the check boxes, then the lists built from them, then the stored
// selection in each list. Checking a box from code sends no BN_CLICKED, hence the direct calls to
// the refill methods.
void ConfigDlg::InitFullSettings(const ConfigItems& stored) {
    const std::string colorSpaces = ReadAllowedColorSpaces();
    for (int i = 0; i < kColorSpaceBoxes; ++i)
        dlg::SetChecked(window_, IDC_COLORSPACE_FIRST + i, FlagSet(colorSpaces, static_cast<std::size_t>(i)));
    RebuildColorSpaceCombo();
    // The range check comes first, so an item C outside the name table is never used as an index.
    const bool knownSpace = stored.C >= 0 && stored.C < kColorSpaceNameCount;
    SelectEqualOrFirst(window_, IDC_COLORSPACE_LIST, knownSpace ? ColorSpaceNames[stored.C] : "");

    const std::string pairs = ReadAllowedIllumObs();
    for (int i = 0; i < kIllumObsBoxes; ++i)
        dlg::SetChecked(window_, IDC_ILLUMOBS_FIRST + i, FlagSet(pairs, static_cast<std::size_t>(i)));
    const bool knownPair = stored.I >= 0 && stored.I < kIllumObsNameCount;
    const std::string pairName = knownPair ? IllumObsNames[stored.I] : "";
    // Fills the two metamerism lists as well, which is why their stored pairs can be selected
    // further down.
    RefillIllumObsCombos();
    SelectEqualOrFirst(window_, IDC_ILLUMOBS_LIST, pairName);

    std::vector<std::wstring> averaging;
    for (int id : kAveragingStrings) averaging.push_back(LoadLangString(id));
    dlg::FillList(window_, IDC_AVERAGING_LIST, averaging);
    // Rows count from 0 and item A from 1: A = 4 selects row 3, the average of 4. A = 0 and A = 1
    // both select row 0, no averaging. OnOK adds the 1 back.
    dlg::Select(window_, IDC_AVERAGING_LIST, stored.A < 1 ? 0 : stored.A - 1);

    SelectEqualOrFirst(window_, IDC_METAMERISM1_LIST, g_instrument.settings.metamerismPair1);
    SelectEqualOrFirst(window_, IDC_METAMERISM2_LIST, g_instrument.settings.metamerismPair2);

    FillDeviceList();
    OnConnectionChange();
}

void ConfigDlg::FillDeviceList() {
    std::vector<std::string> names;
    const int count = g_instrument.links.bluetooth.ListBluetoothDevices(kInstrumentNamePrefix);
    // A count of 0 or less leaves the names empty, and a long search result is cut at
    // kMaxListEntries.
    for (int i = 0; i < count && names.size() < kMaxListEntries; ++i)
        names.push_back(g_instrument.links.bluetooth.GetBluetoothDeviceName(i));
    const std::vector<std::string> devices = DeviceEntries(names);
    dlg::FillList(window_, IDC_DEVICE_LIST, Wide(devices));
    const std::string stored = g_instrument.GetOption("Connection_Method");
    // Stays -1, which is no selection, when the stored method is not among the devices found, so
    // no other device is picked on the user's behalf.
    int selected = -1;
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices[i] == stored) selected = static_cast<int>(i);
    dlg::Select(window_, IDC_DEVICE_LIST, selected);
}

void ConfigDlg::RebuildColorSpaceCombo() {
    // Read before FillList replaces the entries. The rebuilt list is then searched for the same
    // text, because the old row number may now belong to another colour space.
    const std::string remembered = NarrowAnsi(dlg::SelectedText(window_, IDC_COLORSPACE_LIST));
    std::vector<CheckedBox> checked;
    for (int i = 0; i < kColorSpaceBoxes; ++i)
        if (dlg::Checked(window_, IDC_COLORSPACE_FIRST + i))
            checked.push_back({i, NarrowAnsi(dlg::Text(window_, IDC_COLORSPACE_FIRST + i))});
    const std::vector<std::string> entries = ColorSpaceEntries(checked);
    dlg::FillList(window_, IDC_COLORSPACE_LIST, Wide(entries));
    dlg::Select(window_, IDC_COLORSPACE_LIST, EntryStartingWith(entries, remembered));
}

// Gives the three pair lists the same entries and keeps each list's selection by name, since rows
// shift. With boxes 0, 2 and 5 checked, pair 5 is in row 2; once box 0 is cleared it is in row 1
// and stays selected. A selected pair whose own box was cleared gives way to the first entry.
void ConfigDlg::RefillIllumObsCombos() {
    const int lists[] = {IDC_ILLUMOBS_LIST, IDC_METAMERISM1_LIST, IDC_METAMERISM2_LIST};
    std::string remembered[3];
    for (int i = 0; i < 3; ++i) remembered[i] = NarrowAnsi(dlg::SelectedText(window_, lists[i]));
    std::vector<std::string> names;
    // Covers all the boxes, including those whose click starts no refill, so a change to one of
    // these shows in the lists at the next refill.
    for (int i = 0; i < kIllumObsBoxes; ++i)
        if (dlg::Checked(window_, IDC_ILLUMOBS_FIRST + i)) names.push_back(IllumObsNames[i]);
    for (int i = 0; i < 3; ++i) {
        dlg::FillList(window_, lists[i], Wide(names));
        SelectEqualOrFirst(window_, lists[i], remembered[i]);
    }
}

void ConfigDlg::OnConnectionChange() {
    DoDataExchange(true);
    const bool bluetooth = connection_ == 1;
    for (int id : {IDC_DEVICE_LABEL, IDC_DEVICE_LIST, IDC_BT_HELP_BUTTON}) dlg::Enable(window_, id, bluetooth);
}

void ConfigDlg::OnBluetoothHelp() {
    // Owned by this dialog, which takes no input until the help is closed.
    BTHelp help(window_);
    help.DoModal();
}

void ConfigDlg::OnMeasurementModeChange() {
    const int selection = dlg::Selection(window_, IDC_MODE_LIST);
    // No selection, or a row beyond the table, counts as mode 0, which keeps the index into kModes
    // in range.
    mode_ = selection < 0 || selection >= kModeCount ? 0 : selection;
    for (int id : kUvControls) dlg::Enable(window_, id, mode_ != 0);
    g_instrument.SetOption("Measurement_Mode", kModes[mode_]);
    // Mode 0 asks for no target; the edit box is already disabled and keeps its text.
    if (mode_ == 0) return;
    std::string reply;
    // A failed query leaves the mode as just set and the old text in the edit box.
    if (g_instrument.RunCommand("CalUV Get UVInc Whiteness", reply, kUvCommandTimeoutMs) != 0) {
        ShowMessage(L"FAILED to retrieve UV target.");
        return;
    }
    dlg::SetText(window_, IDC_UV_TARGET_EDIT, WidenAnsi(TargetText(ReplyPayload(reply))));
}

void ConfigDlg::OnUvCalibrate() {
    DoDataExchange(true);
    const int selection = dlg::Selection(window_, IDC_MODE_LIST);
    const int mode = selection < 0 || selection >= kModeCount ? 0 : selection;
    const double target = ParseDecimalDouble(NarrowAnsi(dlg::Text(window_, IDC_UV_TARGET_EDIT)));
    // Written so that a text that is no number at all (NaN) is refused as well.
    if (!(target >= kMinUvTarget && target <= kMaxUvTarget)) {
        ShowMessage(L"Target value must be between 10 and 200");
        return;
    }
    if (mode == 0) {
        ShowMessage(L"Cannot calibrate UV in 'Tungston' mode.");
        return;
    }
    g_instrument.SetOption("Measurement_Mode", kModes[mode]);

    const std::string command = "CalUV Set UVinc Whiteness " + FormatFixed6(target);
    std::string reply;
    if (g_instrument.RunCommand(command.c_str(), reply, kUvCommandTimeoutMs) != 0) {
        ShowMessage(L"FAILED to set UV whiteness target.");
        return;
    }
    // Sent only after the target was accepted. A failure of either command returns before
    // Calibrate, so the calibrated flag keeps its value.
    if (g_instrument.RunCommand("CalUV Store", reply, kUvCommandTimeoutMs) != 0) {
        ShowMessage(L"FAILED to store UV whiteness target.");
        return;
    }
    g_instrument.Calibrate();
    // The flag follows the status asked for after the calibration: 0 sets it to 1, and a different
    // status clears it.
    g_instrument.calibration.calibrated = g_instrument.GetCalStatus() == 0 ? 1 : 0;
}

void ConfigDlg::OnOK() {
    DoDataExchange(true);
    // Each choice is written even after a write has failed, so the file keeps what it
    // takes; the dialog closes either way and DoModal tells the caller.
    stored_ = true;
    // Other models skip this block, so their averaging, colour space and pair go back into the
    // code with the values OnInitDialog loaded.
    if (ModelHasExtendedParameters(model_)) {
        NoteWrite(WriteAllowedColorSpaces(Flags(window_, IDC_COLORSPACE_FIRST, kColorSpaceBoxes)));
        NoteWrite(WriteAllowedIllumObs(Flags(window_, IDC_ILLUMOBS_FIRST, kIllumObsBoxes)));
        colorSpace_ = ColorSpaceIndex(NarrowAnsi(dlg::SelectedText(window_, IDC_COLORSPACE_LIST)).c_str());
        // With no pair chosen (none allowed) the stored pair stays.
        const int pair = IllumObsIndex(NarrowAnsi(dlg::SelectedText(window_, IDC_ILLUMOBS_LIST)));
        if (pair >= 0) illumObs_ = pair;
        // The two metamerism pairs have no item in the configuration code, so they go straight
        // into the instrument's settings.
        g_instrument.settings.metamerismPair1 = NarrowAnsi(dlg::SelectedText(window_, IDC_METAMERISM1_LIST));
        g_instrument.settings.metamerismPair2 = NarrowAnsi(dlg::SelectedText(window_, IDC_METAMERISM2_LIST));
        // The list's ninth entry lies beyond what item A takes, and the merge would
        // turn it into no averaging at all: it stores the most the instrument averages.
        averaging_ = std::min(dlg::Selection(window_, IDC_AVERAGING_LIST) + 1, kMaxAverage);
        const std::string device =
            connection_ == 1 ? Bounded(NarrowAnsi(dlg::SelectedText(window_, IDC_DEVICE_LIST)), kMaxDeviceName) : "USB";
        // Bluetooth with no device picked keeps the stored connection instead of
        // wiping it: an empty setting would leave the next connect without a link.
        // A value SetOption refuses or cannot store has its reason in the pair.
        if (!device.empty() && !g_instrument.SetOption("Connection_Method", device.c_str())) stored_ = false;
    }
    // Stored under the lock that OnInitDialog copied it with, since another thread may reset this
    // text.
    g_instrument.SetSharedText(g_instrument.settings.selectedTransform,
                               Bounded(NarrowAnsi(dlg::SelectedText(window_, IDC_TRANSFORM_LIST)), kMaxTransformName));
    // Without UV the mode list was hidden and never filled, so mode_ keeps the loaded item U
    // instead of taking the selection of an empty list.
    if (ModelHasUv(model_)) mode_ = dlg::Selection(window_, IDC_MODE_LIST);

    // Each item that OnInitDialog loaded is set again here; one left out would be stored with
    // whatever a fresh ConfigItems holds.
    ConfigItems items;
    items.A = averaging_;
    items.S = storage_;
    items.M = connection_;
    items.B = beeper_;
    items.T = trigger_;
    items.P = power_;
    items.C = colorSpace_;
    items.I = illumObs_;
    items.H = orientation_;
    items.U = mode_;
    items.N = profiling_;
    // Merged so that a group left without a choice stores its default, never -1.
    code_ = FormatConfigCode(model_, items);
    MergeConfigCode(model_, code_, nullptr);
    NoteWrite(WriteConfigSetting(code_));
    // EndDialog only marks the dialog for closing. DoModal goes on after this handler has
    // returned, when stored_ has its final value.
    EndDialog(window_, IDOK);
}

// Only ever clears stored_, so one failed write still counts after later ones succeed. OnOK sets
// it to true before the first write.
void ConfigDlg::NoteWrite(bool written) {
    if (written) return;
    LogError(err::kFileAccess, errtext::kSettingsFileWrite);
    stored_ = false;
}

// The state of stored_ does not matter here, as DoModal looks at it for IDOK alone.
void ConfigDlg::OnCancel() { EndDialog(window_, IDCANCEL); }

// The box is owned by the dialog and modal, so the calling handler goes on only after the user has
// closed it.
void ConfigDlg::ShowMessage(const wchar_t* text) {
    MessageBoxW(window_, text, ApplicationName().c_str(), MB_OK);
}
