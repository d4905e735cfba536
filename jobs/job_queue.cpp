/*
 * Collects loaded jobs and transmits them to the instrument, and clears what is stored there.
 * TransmitJobs works in two passes: CompileJobs compiles the jobs and keeps their text in
 * compiled_, then StoreJobs sends each job or project with its standards. Both passes walk jobs_
 * in the same order and share standardStarts_ and projectFlags_ by index. The clearing methods
 * call one another, from jobs to standards to samples. Results are 1 for done and 0 for failed or
 * cancelled, and the progress box is where a cancel is noticed.
 */
#include "jobs/job_queue.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "base/error_codes.h"
#include "base/language.h"
#include "base/log.h"
#include "base/string_ids.h"
#include "base/text_util.h"
#include "base/text_util_ansi.h"
#include "control/instrument.h"
#include "control/model_profile.h"
#include "jobs/job_compiler.h"
#include "jobs/job_source_reader.h"
#include "jobs/standard_commands.h"

namespace {

constexpr unsigned kClearJobsTimeoutMs = 20000;
// Lets the box show each compiled job before the next one starts.
constexpr DWORD kPauseAfterCompileMs = 100;
// Room of a compiled line; the compiler writes far shorter ones.
constexpr size_t kCompiledLineRoom = 1023;
// Serves only to estimate the length of the progress bar in ClearSamples.
constexpr int kSamplesPerClearSecond = 32;

// The job compiler's view of the connected instrument.
class InstrumentCompileHost : public JobCompileHost {
public:
    // Keeps a reference, so the instrument must outlive the host; CompileJobs creates one on its
    // stack for each run.
    explicit InstrumentCompileHost(CInstrument& instrument) : instrument_(instrument) {}
    bool UsesTextForm() override { return ModelCompilesTextJobs(g_modelProfile.modelCode); }
    bool LampModeFromHeader() override { return ModelTakesJobLampModeFromHeader(g_modelProfile.modelCode); }
    // ParamGet reports success as 0, which is turned into true here.
    bool AskParam(const char* name, int& value) override { return instrument_.ParamGet(name, value) == 0; }
    std::string SafeNarrow(const std::string& text) override { return UnescapeToSafeNarrow(text); }

private:
    CInstrument& instrument_;
};

// The error text with its one "%s" replaced by the argument, whatever its length.
void LogFailure(int code, const char* format, const std::string& argument) {
    // Built as a string instead of through a fixed buffer, since the argument is a path. Only the
    // first "%s" is replaced, and a format without one is logged as it is.
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    LogError(code, text.c_str());
}

}  // namespace

// The reply's text is dropped; callers learn only whether the command's status was 0.
bool CJobQueue::Send(const std::string& command, unsigned timeoutMs) {
    std::string reply;
    return instrument_.RunCommand(command.c_str(), reply, timeoutMs) == 0;
}

// Common exit for the methods that find Cancel pressed at their first update: it closes the box
// and supplies their 0.
int CJobQueue::Stopped() {
    progress_.Stop();
    return 0;
}

int CJobQueue::AddJob(const char* path) {
    if (!path || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        LogError(err::kJobPath, errtext::kAddJobPath);
        return 0;
    }
    // This limit also protects standardStarts_ and projectFlags_, which are indexed by queue
    // position and have no check of their own.
    if (jobs_.size() >= static_cast<size_t>(kMaxJobs)) {
        char text[100];
        snprintf(text, sizeof text, errtext::kJobQueueFull, kMaxJobs);
        LogError(err::kJobQueueFull, text);
        return 0;
    }
    std::unique_ptr<CJob> job = CJob::CreateJob();
    if (!job) {
        LogError(err::kJobLoad, errtext::kAddJobMemory);
        return 0;
    }
    job->SetJobPaths(path);
    if (!job->LoadJobSource()) {
        LogError(err::kJobLoad, errtext::kAddJobLoad);
        return 0;
    }
    // A file that cannot be read loads as an empty job, so a successful load alone does not prove
    // that there is anything to send.
    if (job->Standards().GetCount() == 0) {
        LogError(err::kJobNoStandards, errtext::kAddJobNoStandards);
        return 0;
    }
    // The job joins the queue only after every check, so a failed call leaves the queue as it was.
    jobs_.push_back(std::move(job));
    return 1;
}

int CJobQueue::TransmitJobs() {
    // A cancel here returns before DestroyJobs, unlike one that comes during the steps below.
    if (!progress_.Update(LoadLangString(textid::kCompilingJob).c_str(), nullptr, 0, 10, 1)) return Stopped();
    for (int i = 0; i <= kMaxJobs; ++i) standardStarts_[i] = projectFlags_[i] = 0;
    // Each step runs only if the one before succeeded. All jobs are compiled before the first is
    // stored, so a job that does not compile stops the transmission before any job is sent.
    const int result = instrument_.SetScreen("MAIN") && CompileJobs() && StoreJobs() && instrument_.SetOfflineMode();
    DestroyJobs();
    progress_.Stop();
    return result ? 1 : 0;
}

int CJobQueue::CompileJobs() {
    // Assumes projects only, until the first job with a measurement clears it.
    instrument_.jobs.onlyProjects = 1;
    InstrumentCompileHost host(instrument_);
    compiled_.assign(jobs_.size(), std::string());
    for (size_t i = 0; i < jobs_.size(); ++i) {
        const CJob& job = *jobs_[i];
        if (!progress_.Update(LoadLangString(textid::kCompilingJob).c_str(), UnescapeToWide(job.Name()).c_str(), 0, 5, 1))
            return 0;
        const CItemStds& standards = job.Standards();
        standardsSent_ += static_cast<size_t>(standards.GetCount());
        // Written one entry ahead, as the base that the next job compiles with; this is why the
        // array has one entry more than the queue has jobs.
        standardStarts_[i + 1] = static_cast<int>(standardsSent_);
        // A job without a measurement is sent as a project. CompileJob would refuse it, so it is
        // skipped and its entry in compiled_ stays empty.
        projectFlags_[i] = job.HasItemOfType(kSectionMeasurement) ? 0 : 1;
        if (!projectFlags_[i]) {
            instrument_.jobs.onlyProjects = 0;
            std::string failure;
            if (!CompileJob(job, standardStarts_[i], host, &failure)) {
                std::string text = errtext::kJobCompile;
                if (!failure.empty()) text += ": " + failure;
                LogError(err::kJobCompile, text.c_str());
                return 0;
            }
            // Read back at once, before the next compile can overwrite the file: one source queued
            // twice uses the same output path, but its standards get different numbers.
            if (!ReadCompiledJob(job, compiled_[i])) return 0;
        }
        // Fills the bar, 5 of 5; the nulls and negative numbers leave the other items as they are.
        if (!progress_.Update(nullptr, nullptr, 5, -1, -1)) return 0;
        Sleep(kPauseAfterCompileMs);
    }
    return 1;
}

int CJobQueue::StoreJobs() {
    for (size_t i = 0; i < jobs_.size(); ++i) {
        const CJob& job = *jobs_[i];
        // Standards are sent between the command that opens a job or project and the one that
        // stores it. For a job the opening command is the "Job New" line at the start of the
        // compiled text.
        if (projectFlags_[i]) {
            if (!Send(std::string("Project New ") + job.Name()) || !UploadStandards(job) || !Send("Project Store"))
                return 0;
        } else if (!DownloadJob(job, compiled_[i]) || !UploadStandards(job) || !Send("Job Store")) {
            return 0;
        }
    }
    return 1;
}

int CJobQueue::ReadCompiledJob(const CJob& job, std::string& compiled) {
    const std::string path = CompiledJobPath(job.SourcePath());
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        LogFailure(err::kJobPath, errtext::kDownloadNotFound, job.SourcePath());
        return 0;
    }
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        LogFailure(err::kJobPath, errtext::kDownloadOpen, path);
        return 0;
    }
    compiled.clear();
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) compiled.append(block, got);
    fclose(file);
    return 1;
}

int CJobQueue::DownloadJob(const CJob& job, const std::string& compiled) {
    const std::string path = CompiledJobPath(job.SourcePath());
    // The download speaks text commands; the records of a binary compiled file would
    // reach the instrument as arbitrary commands.
    if (compiled.compare(0, 2, "qj") == 0) {
        LogFailure(err::kJobPath, errtext::kDownloadBinary, path);
        return 0;
    }
    const int size = static_cast<int>(compiled.size());
    const std::wstring name = UnescapeToWide(job.Name());
    if (!progress_.Update(LoadLangString(textid::kSendingJob).c_str(), name.c_str(), 0, size, 0)) return 0;
    JobSourceReader reader(compiled);
    std::string line;
    int sent = 0;
    for (;;) {
        JobSourceReader::Result result = reader.Next(kCompiledLineRoom, line, true);
        if (result == JobSourceReader::Result::End) break;
        // A line beyond the room is refused, not sent cut, since a shortened command could mean
        // something else. The lines before it have already gone out.
        if (result == JobSourceReader::Result::Overlong) {
            LogFailure(err::kJobPath, errtext::kDownloadLongLine, path);
            return 0;
        }
        if (line.empty()) continue;
        if (!Send(line)) return 0;
        sent += static_cast<int>(line.size());
        if (!progress_.Update(nullptr, nullptr, sent, -1, -1)) return 0;
    }
    // `sent` adds up the lines as the reader hands them over and leaves out the empty ones, so the
    // bar is set to the full size explicitly.
    return progress_.Update(nullptr, nullptr, size, -1, -1) ? 1 : 0;
}

int CJobQueue::UploadStandards(const CJob& job) {
    const CItemStds& standards = job.Standards();
    const int n = standards.GetCount();
    if (!progress_.Update(LoadLangString(textid::kSendingStandards).c_str(), nullptr, 0, n, 0)) return 0;
    const StandardUploadMaps maps{instrument_.maps.angleMap, instrument_.maps.illumObsMap, instrument_.maps.toleranceKindMap,
                                  kWavelengthCount};
    for (int i = 0; i < n; ++i) {
        const SpectroReference& s = standards.GetStandard(i);
        // Tells UploadTolerances which standard is open. It points into the job's own table, so it
        // is good only while that job exists.
        currentStandard_ = &s;
        if (!progress_.Update(nullptr, UnescapeToWide(s.name).c_str(), i + 1, -1, -1)) return 0;
        if (!Send(std::string("Standard NEW ") + s.name) || !Send(std::string("Standard Set GUID ") + s.id)) return 0;
        // Catches a cancel before the run of reflectance commands, which has no check between its
        // sends. "Standard Store" comes last, after the tolerances.
        if (progress_.IsCancelled()) return 0;
        for (const std::string& command : ReflectanceCommands(s, maps))
            if (!Send(command)) return 0;
        if (!UploadTolerances() || !Send("Standard Store")) return 0;
    }
    return 1;
}

int CJobQueue::UploadTolerances() {
    // No current standard means there is nothing to send, which counts as success.
    if (!currentStandard_) return 1;
    const StandardUploadMaps maps{instrument_.maps.angleMap, instrument_.maps.illumObsMap, instrument_.maps.toleranceKindMap,
                                  kWavelengthCount};
    for (const std::string& command : ToleranceCommands(*currentStandard_, maps))
        if (!Send(command)) return 0;
    return 1;
}

int CJobQueue::ClearSamples() {
    // An instrument that keeps no samples may answer the count with a status: nothing to
    // clear. Only a lost link leaves the driver knowing nothing, and that fails.
    int n = 0;
    if (instrument_.ReadSampleCount(n) != 0 && CInstrument::LastCommandFailedOnLink()) return 0;
    // Only a count of 0 skips the clear: any other answer, a negative one too, may
    // leave samples behind.
    if (n == 0) return 1;
    // Whole seconds plus a margin of 3, times 10: 100 samples give (3 + 3) * 10 = 60, and fewer
    // than 32 give 30.
    const int total = (n / kSamplesPerClearSecond + 3) * 10;
    if (!progress_.Update(LoadLangString(textid::kClearingSamples).c_str(), nullptr, 0, total, 1)) return Stopped();
    // Cancel does not interrupt the command; pressed meanwhile, it makes the result 0 although the
    // samples may be gone.
    const bool ok = Send("Sample Clear ALL") && !progress_.IsCancelled();
    if (!progress_.End()) return 0;
    return ok ? 1 : 0;
}

int CJobQueue::ClearReferences() {
    if (!progress_.Update(LoadLangString(textid::kClearingStandards).c_str(), nullptr, 0, 6, 1)) return Stopped();
    standardsSent_ = 0;
    // Samples are cleared only after the standards went without error or cancel, and a failure
    // there fails this call too.
    const bool ok = Send("Standard Clear ALL") && !progress_.IsCancelled() && ClearSamples() == 1;
    if (!progress_.End()) return 0;
    return ok ? 1 : 0;
}

int CJobQueue::ClearJobs() {
    DestroyJobs();
    if (!progress_.Update(LoadLangString(textid::kClearingJobs).c_str(), nullptr, 0, 60, 1)) return Stopped();
    // The main screen comes first, then jobs, images and projects, each with the long timeout;
    // standards and samples go last. The first failure skips the rest, and what was cleared before
    // it stays cleared.
    const bool ok = instrument_.SetScreen("MAIN") && Send("Job Clear Job All", kClearJobsTimeoutMs) &&
                    Send("Job Clear Image All", kClearJobsTimeoutMs) && Send("Project Clear All", kClearJobsTimeoutMs) &&
                    !progress_.IsCancelled() && ClearReferences() == 1;
    // The nested calls may already have closed the box. Stop allows for that, and their result
    // already covers a cancel.
    progress_.Stop();
    return ok ? 1 : 0;
}
