// The job operations' progress as the driver's progress box shows it.
#pragma once

#include "jobs/job_progress.h"

class JobProgressBox : public JobProgress {
public:
    int Update(const wchar_t* title, const wchar_t* text, int value, int total, int mode) override;
    int IsCancelled() override;
    int End() override;
    void Stop() override;
};
