// Working a dialog of the driver from a test thread while the driver's own thread
// runs it modally: find it, read its controls and act on them as a user would.
// Changes that open no further window are sent (the call returns once the dialog has
// handled them); presses that may open a modal window are posted.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/driver_boxes.h"

namespace dialogs {

inline std::wstring Text(HWND dialog, int id) { return boxes::WindowText(GetDlgItem(dialog, id)); }

inline bool Shown(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowVisible(control);
}

inline bool Enabled(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowEnabled(control);
}

inline bool Checked(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A click on a radio or check box: it changes its state and tells the dialog.
inline void Click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

inline std::vector<std::wstring> Entries(HWND dialog, int id) {
    std::vector<std::wstring> entries;
    const LRESULT count = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[512] = {};
        if (SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, i, 0) < 512)
            SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

inline std::wstring Selected(HWND dialog, int id) {
    const LRESULT position = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    if (position == CB_ERR) return std::wstring();
    return Entries(dialog, id)[static_cast<std::size_t>(position)];
}

// Chooses the entry with the text in a drop-down list, as a user's pick does; false
// when the list has no such entry.
inline bool Choose(HWND dialog, int id, const std::wstring& text) {
    const std::vector<std::wstring> entries = Entries(dialog, id);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] != text) continue;
        SendDlgItemMessageW(dialog, id, CB_SETCURSEL, i, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        return true;
    }
    return false;
}

// A child window's rectangle in its parent's client coordinates.
inline RECT ChildRect(HWND parent, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace dialogs
