// The progress box as the job operations drive it: the working thread updates it and
// reads Cancel between its steps. Kept behind this interface so the operations can be
// tested with a recording fake.
#pragma once

class JobProgress {
public:
    virtual ~JobProgress() = default;
    // Opens the box when none is open; a null text or a negative number leaves that
    // item as it is. 0 when the user has pressed Cancel.
    virtual int Update(const wchar_t* title, const wchar_t* text, int value, int total, int mode) = 0;
    // 1 when the user has pressed Cancel.
    virtual int IsCancelled() = 0;
    // Closes the box; 0 when its Cancel had been pressed.
    virtual int End() = 0;
    // Closes the box, if one is open.
    virtual void Stop() = 0;
};
