// The progress box of the driver's long operations: a title line, a text line, a bar
// with its percentage and a Cancel button, on a thread of its own so that it paints
// and answers Cancel while the calling thread works. At most one box exists.
//
// The working thread (the host's thread inside an exported operation) opens the box
// with its first update, changes it with later ones and closes it with EndProgress or
// StopCancelThread; only that thread uses these functions. Cancel only raises a flag:
// an update returns 0 once it is set, and the operation decides to stop.
//
// Every wait here pumps the calling thread's messages and has a limit. When the box
// cannot open (no display), the operation goes on without it: updates return 1 and
// show nothing until the box is closed, and the next update after that tries again.
#pragma once

#include <windows.h>

class CCancelDlg;

// Closes a box that is open, then opens a new one on the template, owned (and
// disabled while the box is up) by `owner`, which may be null. 1 once the box is on
// screen; 0 when it could not open within a few seconds.
int StartCancelThread(int templateId, HWND owner);

// Closes the current box, if any, and returns when its thread has finished with it.
void StopCancelThread();

// Opens the box when none is open; then sets each item whose text is neither null nor
// exactly "null": the title line, the text line, and the value, total and mode read as
// decimal integers. `ownerText`, used when the box opens, is a window handle in
// decimal; when that window is not visible the owner is the process's top window.
// Returns 1, or 0 once the user has pressed Cancel.
int UpdateProgress(const wchar_t* ownerText, const wchar_t* title, const wchar_t* text, const wchar_t* value,
                   const wchar_t* total, const wchar_t* mode);

// UpdateProgress with the process's top window as owner; null texts and negative
// numbers leave their items unchanged. 0 also when anything inside failed.
int UpdateProgressInts(const wchar_t* title, const wchar_t* text, int value, int total, int mode);

// UpdateProgressInts for an operation that has work to do while the box comes up:
// when no box is open it starts one without waiting for it. Until the box is up,
// updates keep their items for it instead of showing them, and it shows them as they
// then stand.
int StartProgressInts(const wchar_t* title, const wchar_t* text, int value, int total, int mode);

// UpdateProgress with the value alone.
int UpdateProgressValue(int value);

// The value alone for steps that follow each other quickly: it is kept for the box's
// 100 ms tick to show, so the call sends the box nothing. The calling thread's
// messages are pumped (unless they were less than 5 ms ago), so the host's windows on
// it stay responsive. Opens no box. Returns 1, or 0 once the user has pressed Cancel.
int SetProgressValue(int value);

// 1 once the user has pressed Cancel, else 0; opens a box when none is open.
int IsProgressCancelled();

// Closes the box: 0 when it had been cancelled, else 1 (also when none was open).
int EndProgress();

// Closes the box when it goes, so that an operation ends its box on every path out,
// an exception's included. Nothing thrown while it closes (the log line of a cancel,
// say) leaves the destructor: that would end the host's process.
class ProgressBoxScope {
public:
    ProgressBoxScope() = default;
    ~ProgressBoxScope() {
        try {
            EndProgress();
        } catch (...) {
        }
    }
    ProgressBoxScope(const ProgressBoxScope&) = delete;
    ProgressBoxScope& operator=(const ProgressBoxScope&) = delete;
};

// Shows the dialog's current state in its controls. From the working thread it asks
// the box's thread to do it and pumps the caller's messages.
void RefreshProgress(CCancelDlg* dialog);
