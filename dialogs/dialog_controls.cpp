/*
 * Reads and sets dialog controls by id through window messages, with no state of its own. Radio
 * groups are found anew on each call by walking the sibling windows, and drop-down texts are
 * fetched by asking for the length first and the text second. Positions count from 0 in both.
 */
#include "dialogs/dialog_controls.h"

namespace dlg {

namespace {

// Walks the siblings in z-order, which for a dialog follows the template. Any other control
// standing before the next WS_GROUP is collected too and would shift the positions.
std::vector<HWND> RadioGroup(HWND dialog, int firstId) {
    std::vector<HWND> group;
    HWND radio = GetDlgItem(dialog, firstId);
    while (radio) {
        group.push_back(radio);
        radio = GetWindow(radio, GW_HWNDNEXT);
        // Tested only after stepping on, because the first radio normally carries WS_GROUP itself
        // and would otherwise end its own group.
        if (radio && (GetWindowLongW(radio, GWL_STYLE) & WS_GROUP)) break;
    }
    return group;
}

}  // namespace

int CheckedRadio(HWND dialog, int firstId) {
    const std::vector<HWND> group = RadioGroup(dialog, firstId);
    for (std::size_t i = 0; i < group.size(); ++i)
        if (SendMessageW(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return static_cast<int>(i);
    return -1;
}

void CheckRadio(HWND dialog, int firstId, int position) {
    const std::vector<HWND> group = RadioGroup(dialog, firstId);
    for (std::size_t i = 0; i < group.size(); ++i)
        SendMessageW(group[i], BM_SETCHECK, static_cast<int>(i) == position ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void SetChecked(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void Enable(HWND dialog, int id, bool on) {
    if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on ? TRUE : FALSE);
}

void Show(HWND dialog, int id, bool on) {
    if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, on ? SW_SHOW : SW_HIDE);
}

std::wstring Text(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return std::wstring();
    const int length = GetWindowTextLengthW(control);
    // One character more than the length, for the terminator that GetWindowTextW writes; the
    // resize then drops it. The reported length may exceed the real one, so the copied count
    // decides.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, &text[0], length + 1)));
    return text;
}

void SetText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

void FillList(HWND dialog, int id, const std::vector<std::wstring>& entries) {
    // This also clears the selection, so a caller that wants one must select again after filling.
    SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& entry : entries)
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

namespace {

std::wstring Entry(HWND dialog, int id, int position) {
    const LRESULT length = SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, position, 0);
    // CB_ERR is negative and must not reach the size calculation below.
    if (length == CB_ERR) return std::wstring();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return text;
}

}  // namespace

std::vector<std::wstring> ListEntries(HWND dialog, int id) {
    std::vector<std::wstring> entries;
    const LRESULT count = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
    // An error count of -1 runs no pass and leaves the list empty.
    for (int i = 0; i < count; ++i) entries.push_back(Entry(dialog, id, i));
    return entries;
}

int Selection(HWND dialog, int id) {
    const LRESULT position = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    return position == CB_ERR ? -1 : static_cast<int>(position);
}

void Select(HWND dialog, int id, int position) { SendDlgItemMessageW(dialog, id, CB_SETCURSEL, position, 0); }

std::wstring SelectedText(HWND dialog, int id) {
    const int position = Selection(dialog, id);
    return position < 0 ? std::wstring() : Entry(dialog, id, position);
}

}  // namespace dlg
