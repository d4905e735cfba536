/*
 * Looks up replacement texts by number for a dialog's window and its controls.
 */
#include "ui/localise_dialog.h"

#include <string>

#include "base/language.h"

void LocaliseDialog(int dialogId, HWND dialog) {
    if (!dialog || g_languageFilePath.empty() || GetFileAttributesW(g_languageFilePath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    std::wstring caption = LoadLangString(dialogId);
    if (!caption.empty()) SetWindowTextW(dialog, caption.c_str());
    // Visits direct children only; a window nested inside a control keeps its text.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::wstring text = LoadLangString(GetDlgCtrlID(child));
        if (!text.empty()) SetWindowTextW(child, text.c_str());
    }
}
