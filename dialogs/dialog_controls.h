// Small helpers over a dialog's controls, standing where a class library would bind
// control objects and exchange values: radio groups, check boxes and drop-down lists
// addressed by id. Every helper tolerates a missing control (it then reads as empty).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace dlg {

// A radio group runs from its first radio, in template order, up to the next control
// that starts a group of its own. The position of its checked radio; -1 when none is.
int CheckedRadio(HWND dialog, int firstId);
// Checks the radio at `position` and unchecks the rest; none is checked for a
// position outside the group.
void CheckRadio(HWND dialog, int firstId, int position);

bool Checked(HWND dialog, int id);
void SetChecked(HWND dialog, int id, bool on);

void Enable(HWND dialog, int id, bool on);
void Show(HWND dialog, int id, bool on);

std::wstring Text(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::wstring& text);

// Drop-down lists.
void FillList(HWND dialog, int id, const std::vector<std::wstring>& entries);
std::vector<std::wstring> ListEntries(HWND dialog, int id);
// The selected entry's position; -1 when nothing is selected.
int Selection(HWND dialog, int id);
// Selects `position`; -1 (or any position past the end) leaves no selection.
void Select(HWND dialog, int id, int position);
// The selected entry's text; empty when nothing is selected.
std::wstring SelectedText(HWND dialog, int id);

}  // namespace dlg
