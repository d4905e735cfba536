/*
 * Forwards the job operations' progress calls to the driver's progress box functions and keeps no
 * state of its own.
 */
#include "jobs/job_progress_box.h"

#include "ui/progress_box.h"

int JobProgressBox::Update(const wchar_t* title, const wchar_t* text, int value, int total, int mode) {
    return UpdateProgressInts(title, text, value, total, mode);
}

int JobProgressBox::IsCancelled() { return IsProgressCancelled(); }

int JobProgressBox::End() { return EndProgress(); }

void JobProgressBox::Stop() { StopCancelThread(); }
