// Opening the configuration dialog with the template of the current model, owned by
// a window of the host's process.
#pragma once

#include <windows.h>

#include <string>

// The owner is OwnerWindow(ownerText); then ShowConfigDialog.
int ShowConfigDialogStr(const std::wstring& ownerText);

// Runs the dialog modally on the current model's template with `owner` as parent:
// IDOK or IDCANCEL; 0 at once, with no window, for a model without a template; -1
// when the dialog could not be created (no display) or its confirmed choices could
// not be stored, with the last-error pair set.
int ShowConfigDialog(HWND owner);

// The dialog itself on a template: modal, `owner` its parent (may be null). IDOK,
// IDCANCEL, or -1 when it could not be created or could not store what was chosen.
int RunConfigDialog(int templateId, HWND owner);

// The dialog that ShowConfigDialog and Instrument_Initialize run: RunConfigDialog
// unless a test of the static library puts its own answer here. Not exported; the
// shipped DLL never changes it.
extern int (*g_configDialog)(int templateId, HWND owner);
