// Replaces the texts of an open dialog from the language file.
#pragma once

#include <windows.h>

// When the language file exists: the caption becomes LoadLangString(dialogId) and
// each child's text LoadLangString(its control id), each only when that text is not
// empty, so controls without an entry keep their template texts.
void LocaliseDialog(int dialogId, HWND dialog);
