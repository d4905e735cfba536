// The driver's message boxes and the wait box of guided calibration. Every box is
// system-modal, captioned with the model string and owned by the host's first
// visible, parentless, titled top-level window whose thread answers. Window handles
// travel between these functions as decimal texts. The message-box switch (HIDEUI,
// app-local mode) is not read here: it only decides whether a failed connect shows
// its box. A box that cannot open (no display) reads as Cancel.
#pragma once

#include <windows.h>

#include <string>

// The first top-level window of this process, in EnumWindows order, that is visible,
// has no parent, has a title and whose thread answers within half a second (a box
// disables its owner, which waits for that thread); null when there is none. Reading
// the titles sends no window a message.
HWND FindProcessTopWindow();

// The owner of a box: the window whose handle `ownerText` gives in decimal when that
// window is visible; else (null, empty, zero or stale text, a hidden window)
// FindProcessTopWindow.
HWND OwnerWindow(const wchar_t* ownerText);

// The model string as a wide text: the caption of every box of the driver, asked at
// each box so that a string changed by identification shows.
std::wstring ModelCaption();
// Where ModelCaption reads it: declared here, defined where the model string lives
// (control/instrument.cpp), constant-initialised.
extern std::wstring (*const g_driverBoxCaption)();

// The number as decimal text ("%ld").
std::wstring IntToWideString(int value);

// MessageBoxW owned by OwnerWindow(ownerText). `typeText` is the MessageBox type in
// decimal. Returns the MessageBox result, IDCANCEL when the box could not open.
int ShowMessageBoxStr(const std::wstring& ownerText, const std::wstring& text, const std::wstring& caption,
                      const std::wstring& typeText);

// A system-modal box captioned with the model string; `type` is MB_OK (0) or
// MB_OKCANCEL (1). Returns IDOK or IDCANCEL.
int ShowDriverMessageBox(const std::wstring& text, unsigned type);

// Shows the wait box (a system-modal box on a thread of its own, its OK button
// hidden so that only Cancel remains) and returns once it is on screen. Pumps the
// calling thread's messages while it waits. One wait box at a time.
void ShowWaitMessageBox(const std::wstring& text, unsigned type);

// 1 when the user ended the wait box with Cancel, else 0.
int WaitMessageBoxCancelled();

// Closes the wait box and returns when its window is gone; afterwards
// WaitMessageBoxCancelled reports 0. Returns at once when no box is up.
void CloseWaitMessageBox();
