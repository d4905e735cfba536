// The job queue: AddJob loads job sources into it, TransmitJobs compiles and stores
// each with its standards and puts the instrument offline; the clears erase what the
// instrument stores. Everything runs on the host's thread under the port lock, with
// the progress box's thread beside it; nothing here is shared with other threads.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "jobs/job.h"
#include "jobs/job_progress.h"

class CInstrument;

class CJobQueue {
public:
    // One transmission handles this many jobs: the per-job tables have one entry more.
    static constexpr int kMaxJobs = 25;

    CJobQueue(CInstrument& instrument, JobProgress& progress) : instrument_(instrument), progress_(progress) {}
    CJobQueue(const CJobQueue&) = delete;
    CJobQueue& operator=(const CJobQueue&) = delete;

    // Loads the job source and queues it; 0 with the last-error pair set when the path
    // does not exist, the queue is full, the load failed or the job has no standard.
    int AddJob(const char* path);
    // Compiles and stores every queued job (a job without measurements as a project)
    // with its standards, then sets the offline mode. The queue is empty afterwards,
    // unless Cancel was pressed before anything began.
    int TransmitJobs();
    int CompileJobs();
    int StoreJobs();
    // Reads the job's compiled file whole; 0 with the last-error pair set when it is
    // missing or will not open.
    int ReadCompiledJob(const CJob& job, std::string& compiled);
    // Sends the job's compiled file as read, one command per line.
    int DownloadJob(const CJob& job, const std::string& compiled);
    // Stores every standard of the job on the instrument.
    int UploadStandards(const CJob& job);
    // Sends the tolerances of the standard being stored.
    int UploadTolerances();

    int ClearSamples();
    int ClearReferences();
    int ClearJobs();

    void DestroyJobs() {
        jobs_.clear();
        compiled_.clear();
    }
    size_t QueuedJobs() const { return jobs_.size(); }
    // Standards sent since the last clearing of the standards; the next job's
    // standards are numbered from here.
    size_t StandardsSent() const { return standardsSent_; }
    int StandardStart(int job) const { return standardStarts_[job]; }

private:
    // One command with the time-out of the stored-data commands; true on status 0.
    bool Send(const std::string& command, unsigned timeoutMs = 3000);
    // Closes the box and returns 0: an operation that stops early never leaves a
    // cancelled box behind for the next one.
    int Stopped();

    CInstrument& instrument_;
    JobProgress& progress_;
    std::vector<std::unique_ptr<CJob>> jobs_;
    // Job i's compiled file as its own compile wrote it, read back before the next
    // compile runs: two sources can compile to one file ("k" and "k.qjb"), and a
    // source queued twice compiles with other standard numbers each time.
    std::vector<std::string> compiled_;
    int standardStarts_[kMaxJobs + 1] = {};
    int projectFlags_[kMaxJobs + 1] = {};
    size_t standardsSent_ = 0;
    const SpectroReference* currentStandard_ = nullptr;
};

// The driver's one queue, defined with the other globals after the instrument object.
extern CJobQueue g_jobQueue;
