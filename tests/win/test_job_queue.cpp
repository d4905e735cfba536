// The job queue, transmission, standards upload and the clears against the simulated
// instrument, with a recording progress box.
#include <gtest/gtest.h>

#include <windows.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/log.h"
#include "jobs/job_queue.h"
#include "sim_instrument_fixture.h"
#include "support/dll_sandbox.h"

namespace {

// Records every call; answers Cancel from the chosen update on.
class RecordingProgress : public JobProgress {
public:
    // Holds one text per call, in call order. An update's fields are joined with "|" as title,
    // text, value, total and mode, and a null title or text is written "-". So "update
    // -|Grey|1|-1|-1" is an update with no title, the text Grey, value 1, and -1 for both total
    // and mode.
    std::vector<std::string> calls;
    bool cancelFirst = false;    // Cancel already pressed at the first update
    std::string cancelOnText;    // Cancel pressed when the text line shows this
    // The pending answer. Once true it stays true through later updates until End or Stop clears
    // it. A test may also set it directly from a simulator handler, which presses Cancel between
    // two updates.
    bool cancelled = false;

    int Update(const wchar_t* title, const wchar_t* text, int value, int total, int mode) override {
        // Compares the whole text in its narrowed form, so cancelOnText must be spelled as Narrow
        // would write it. The null check comes first because Narrow turns null into "-", which
        // could otherwise match.
        if (cancelFirst || (text && !cancelOnText.empty() && Narrow(text) == cancelOnText)) cancelled = true;
        calls.push_back("update " + Narrow(title) + "|" + Narrow(text) + "|" + std::to_string(value) + "|" +
                        std::to_string(total) + "|" + std::to_string(mode));
        return cancelled ? 0 : 1;
    }
    int IsCancelled() override {
        calls.push_back("cancelled?");
        return cancelled ? 1 : 0;
    }
    // Reports a pending cancel as 0 and clears it, where Stop clears it without reporting. Neither
    // touches cancelFirst or cancelOnText, so a test that wants a fresh box assigns a new
    // RecordingProgress.
    int End() override {
        calls.push_back("end");
        const bool was = cancelled;
        cancelled = false;
        return was ? 0 : 1;
    }
    void Stop() override {
        calls.push_back("stop");
        cancelled = false;
    }

private:
    // Keeps ASCII and writes one '#' for each wide character from 0x80 up, so the recorded calls
    // compare the same under any code page. The project's name with its é is recorded as
    // "Shelf_#".
    static std::string Narrow(const wchar_t* text) {
        if (!text) return "-";
        std::string out;
        for (; *text; ++text) out.push_back(*text < 0x80 ? char(*text) : '#');
        return out;
    }
};

const char* const kProjectSource =
    "[Header]\ncomment=Shelf \\u00e9\n\n"
    "[Standards]\nstd_id0=P-0\nstd0=Grey\n";

// G-0 has two tolerances and 31 reflectance values, where value i is i/10. G-1 has only an id and
// a name, so it shows the shortest set of commands a standard can produce here.
const char* const kJobSource =
    "[Header]\ncomment=Paint\njobid=J7\n\n"
    "[Standards]\n"
    "std_id0=G-0\nstd0=Blue One\nnum tol0=2\n"
    "std0tol0=L*A*B*,D65/10,SPIN,1.0,1.5,2.0\n"
    "std0tol1=DE94,D65/10,SPIN,1,1,1,1.2\n"
    "refl0=SPIN,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1,1.1,1.2,1.3,1.4,1.5,1.6,1.7,1.8,1.9,2,2.1,2.2,2.3,2.4,2.5,2.6,"
    "2.7,2.8,2.9,3,3.1\n"
    "std_id1=G-1\nstd1=Red\n\n"
    "[Tag]\ntag0=Batch\n\n"
    "[Measurement]\nprompt1=Measure\ntags=Batch\n";

class JobQueueTest : public SimInstrumentTest {
protected:
    // The base set-up runs first. The job state belongs to the global instrument and not to
    // queue_, so it is reset here. Otherwise a flag such as onlyProjects could carry over from one
    // test to the next.
    void SetUp() override {
        SimInstrumentTest::SetUp();
        folder_ = MakeTempFolder("jobs");
        g_instrument.jobs.Reset();
    }
    // Returns the path even when the write fails, so calls can be nested inside AddJob. The failed
    // write is still recorded by the EXPECT.
    std::string Source(const char* name, const std::string& text) {
        const std::string path = folder_ + "\\" + name;
        EXPECT_TRUE(WriteWholeFile(path, text));
        return path;
    }
    // The commands the instrument received, without the screen queries.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const std::string& c : Sent())
            if (c != "GUI Get") out.push_back(c);
        return out;
    }
    // Returns a snapshot by value. It does not follow later commands, so call it again after each
    // transmission or clear.
    sim::StoredData Stored() const { return sim_.State().stored; }

    std::string folder_;
    RecordingProgress progress_;
    // Declared after progress_, which must exist before the queue is built with it. The queue
    // keeps talking to that same object, so tests renew the box by assigning to progress_.
    CJobQueue queue_{g_instrument, progress_};
};

TEST_F(JobQueueTest, TransmitsAProjectAndAJobWithTheirStandards) {
    ASSERT_EQ(queue_.AddJob(Source("shelf.qjb", kProjectSource).c_str()), 1);
    ASSERT_EQ(queue_.AddJob(Source("Paint.QJB", kJobSource).c_str()), 1);
    ClearSent();
    ASSERT_EQ(queue_.TransmitJobs(), 1) << LastErrorText();
    EXPECT_EQ(queue_.QueuedJobs(), 0u);

    // Builds the reflectance command from the same i/10 rule as the source: i = 1 adds " 0.100000"
    // and i = 31 adds " 3.100000". The space leads each value, so the command has no trailing one.
    std::string refl = "Standard Set Refl SPIN";
    for (int i = 1; i <= 31; ++i) {
        char n[32];
        snprintf(n, sizeof n, " %f", static_cast<double>(static_cast<float>(i / 10.0)));
        refl += n;
    }
    // A project's standards go between Project New and Project Store, and a job's standards go
    // after its last step and before Job Store. Spaces in names become underscores. The job id
    // takes tag 0, which moves the source's tag0 to 1. Tolerances count from 0 in the source and
    // from 1 in the commands. For DE94 the last source value, 1.2, becomes the High limit, and the
    // three before it become the coefficients.
    const std::vector<std::string> expected = {
        "Param Get MeasLampMode",
        "Param Get ColorSpace",
        "Param Get IllumObs",
        "Param Get Average",
        "Project New Shelf_\\u00e9",
        "Standard NEW Grey",
        "Standard Set GUID P-0",
        "Standard Store",
        "Project Store",
        "Job New Paint",
        "Job Set Header 2 2 0",
        "Job Set Tag 0 :JBI:J7",
        "Job Set Tag 1 Batch",
        "Job Set Step 0 Other 0 18 3 0 0 1 1 0",
        "Job Set Step 0 Title Measurement",
        "Job Set Step 0 Instr Measure",
        "Job Set Step 0 Store",
        "Job Set Step 1 Other 4 17 3 0 0 1 1 0 1 9",
        "Job Set Step 1 Store",
        "Standard NEW Blue_One",
        "Standard Set GUID G-0",
        refl,
        "Standard Set Tolerance Type 1 dLab",
        "Standard Set Tolerance Geometry 1 SPIN",
        "Standard Set Tolerance IllumObs 1 D65/10",
        "Standard Set Tolerance High 1 1.000000 1.500000 2.000000",
        "Standard Set Tolerance Asymmetric 1 0",
        "Standard Set Tolerance Enable 1",
        "Standard Set Tolerance Type 2 dE94",
        "Standard Set Tolerance Geometry 2 SPIN",
        "Standard Set Tolerance IllumObs 2 D65/10",
        "Standard Set Tolerance High 2 1.200000 0 0",
        "Standard Set Tolerance Asymmetric 2 0",
        "Standard Set Tolerance Coef 2 1.000000 1.000000 1.000000 0 0",
        "Standard Set Tolerance Enable 2",
        "Standard Store",
        "Standard NEW Red",
        "Standard Set GUID G-1",
        "Standard Store",
        "Job Store",
        "Param Set AllowStdAuto 1",
        "Param Set AllowSampleStore 1",
        "GUI Set JOBS",
    };
    EXPECT_EQ(Commands(), expected);

    // The instrument numbers standards from 1 across the whole transmission: the project's Grey is
    // 1, and the job's Blue_One and Red are 2 and 3. The vector counts from 0, so standards[1] is
    // Blue_One.
    const sim::StoredData stored = Stored();
    ASSERT_EQ(stored.projects.size(), 1u);
    EXPECT_EQ(stored.projects[0].standards, std::vector<int>{1});
    ASSERT_EQ(stored.jobs.size(), 1u);
    EXPECT_EQ(stored.jobs[0].name, "Paint");
    EXPECT_EQ(stored.jobs[0].standards, (std::vector<int>{2, 3}));
    ASSERT_EQ(stored.standards.size(), 3u);
    EXPECT_EQ(stored.standards[1].guid, "G-0");
    EXPECT_EQ(stored.standards[1].refl.at("SPIN"), refl.substr(strlen("Standard Set Refl SPIN ")));
    EXPECT_EQ(stored.standards[1].tolerances.at(2).coef, "1.000000 1.000000 1.000000 0 0");
    // Counts the project's standard as well as the job's two. The job is entry 1 of the queue and
    // one standard went before it, so its start is 1.
    EXPECT_EQ(queue_.StandardsSent(), 3u);
    EXPECT_EQ(queue_.StandardStart(1), 1);

    // The box names each job, then each standard as it is sent.
    const std::vector<std::string> boxFirst = {
        "update Compiling Job...|-|0|10|1", "update Compiling Job...|Shelf_#|0|5|1", "update -|-|5|-1|-1",
        "update Compiling Job...|Paint|0|5|1", "update -|-|5|-1|-1", "update Sending Standards...|-|0|1|0",
        "update -|Grey|1|-1|-1"};
    // Guards the iterator arithmetic below, because begin() plus the size would run past the end
    // if fewer calls had been recorded. Only the opening calls are compared, then the last one.
    ASSERT_GT(progress_.calls.size(), boxFirst.size());
    EXPECT_EQ(std::vector<std::string>(progress_.calls.begin(), progress_.calls.begin() + boxFirst.size()), boxFirst);
    EXPECT_EQ(progress_.calls.back(), "stop");
}

// A host whose locale writes decimal commas: the job's numbers still load and go out
// with a point, and the host's locale is left as it was.
TEST_F(JobQueueTest, NumbersIgnoreTheHostLocale) {
    // setlocale returns null when the locale is not available. This check and the next make sure
    // the comma is really in force, since under a point locale the test would pass without proving
    // anything.
    ASSERT_NE(setlocale(LC_ALL, "German_Germany.1252"), nullptr);
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    ASSERT_EQ(queue_.AddJob(Source("job.qjb", kJobSource).c_str()), 1);
    ASSERT_EQ(queue_.TransmitJobs(), 1);
    EXPECT_STREQ(localeconv()->decimal_point, ",");
    // Back to the point before anything else is formatted, but only after the check above has seen
    // that the transmission left the comma in place.
    setlocale(LC_ALL, "C");
    const sim::StoredData stored = Stored();
    ASSERT_EQ(stored.standards.size(), 2u);
    EXPECT_EQ(stored.standards[0].tolerances.at(1).high, "1.000000 1.500000 2.000000");
    // 17 characters cover the first two values: eight for each, plus the space between them.
    EXPECT_EQ(stored.standards[0].refl.at("SPIN").substr(0, 17), "0.100000 0.200000");
}

TEST_F(JobQueueTest, AddJobRefusesWhatItCannotQueue) {
    // The refusals differ by how far loading gets. A missing path fails at once, a folder passes
    // that step and fails for having no standards, and index 1000 is turned down while the file is
    // being read. The table writes its files as it is built, before the loop starts.
    struct Case {
        const char* what;
        std::string path;
        int code;
    } cases[] = {
        {"no such file", folder_ + "\\absent.qjb", err::kJobPath},
        {"a folder loads empty: no standards", folder_, err::kJobNoStandards},
        {"no standards", Source("none.qjb", "[Measurement]\n"), err::kJobNoStandards},
        {"standard index 1000", Source("big.qjb", "[Standards]\nstd_id1000=x\n"), err::kJobLoad},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(queue_.AddJob(c.path.c_str()), 0) << c.what;
        EXPECT_EQ(LastErrorCode(), c.code) << c.what;
    }
    EXPECT_EQ(queue_.AddJob(nullptr), 0);
    EXPECT_EQ(queue_.QueuedJobs(), 0u);

    const std::string path = Source("one.qjb", "[Standards]\nstd_id0=A\n");
    // The same path may be queued again and again, since duplicates are not refused. One file is
    // therefore enough to fill the queue.
    for (int i = 0; i < CJobQueue::kMaxJobs; ++i) ASSERT_EQ(queue_.AddJob(path.c_str()), 1);
    EXPECT_EQ(queue_.AddJob(path.c_str()), 0);
    EXPECT_EQ(LastErrorCode(), err::kJobQueueFull);
    // Written as a number and not as kMaxJobs, so a change of the limit shows up here.
    EXPECT_EQ(queue_.QueuedJobs(), 25u);
}

TEST_F(JobQueueTest, EmptyQueueOnlyGoesOffline) {
    ASSERT_EQ(queue_.TransmitJobs(), 1);
    // The instrument shows its main screen already, so only the offline screen is set.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"Param Set AllowStdAuto 1", "Param Set AllowSampleStore 1",
                                                    "GUI Set MEASURE"}));
}

TEST_F(JobQueueTest, FailuresEmptyTheQueueAndKeepWhatWasStored) {
    const std::string job = Source("job.qjb", kJobSource);
    // AddJob accepts this source because it has a standard. It fails only when TransmitJobs
    // compiles it, which puts the failure after a good job in the queue.
    const std::string bad = Source("bad.qjb", "[Standards]\nstd_id0=A\n\n[Measurement]\nall stds=0\n");
    ASSERT_EQ(queue_.AddJob(job.c_str()), 1);
    ASSERT_EQ(queue_.AddJob(bad.c_str()), 1);
    EXPECT_EQ(queue_.TransmitJobs(), 0);
    EXPECT_EQ(LastErrorCode(), err::kJobCompile);
    EXPECT_STREQ(LastErrorText(), "FAILED Compile Job");
    EXPECT_EQ(queue_.QueuedJobs(), 0u);
    // The first job compiles, yet nothing of it is stored: the whole queue is compiled before any
    // job is sent.
    EXPECT_TRUE(Stored().jobs.empty());
    EXPECT_TRUE(Stored().standards.empty());

    // A file in the compiled file's place that is no compiled job is named in the failure.
    ASSERT_TRUE(WriteWholeFile(folder_ + "\\job.obj", "precious"));
    ASSERT_EQ(queue_.AddJob(job.c_str()), 1);
    EXPECT_EQ(queue_.TransmitJobs(), 0);
    EXPECT_EQ(LastErrorText(),
              "FAILED Compile Job: " + folder_ + "\\job.obj is a file that is no compiled job and is not replaced");
    // Must go before the next part, because job.qjb compiles to this path again and would be
    // refused in the same way.
    ASSERT_TRUE(DeleteFileA((folder_ + "\\job.obj").c_str()));

    // A store failing on the second of three jobs leaves the first on the instrument.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(queue_.AddJob(job.c_str()), 1);
    int stores = 0;
    // Replaces the simulator's own handling of Job Store, so the handler must do the storing
    // itself: it moves the open job to the stored ones and closes it. Without that the first job
    // would not be counted below. The second call fails before touching anything, and the
    // instrument's status becomes the error code.
    sim_.Register("job store", [&stores](sim::CommandContext& c) {
        if (++stores == 2) return sim::Reply::Fail(sim::kStatusStorageFull);
        c.state.stored.jobs.push_back(*c.state.stored.openJob);
        c.state.stored.openJob.reset();
        return sim::Reply::Ok();
    });
    EXPECT_EQ(queue_.TransmitJobs(), 0);
    EXPECT_EQ(LastErrorCode(), sim::kStatusStorageFull);
    EXPECT_EQ(queue_.QueuedJobs(), 0u);
    EXPECT_EQ(Stored().jobs.size(), 1u);
}

TEST_F(JobQueueTest, DownloadSendsEachCompiledLine) {
    const std::string source = Source("dl.qjb", "[Standards]\nstd_id0=A\n");
    std::unique_ptr<CJob> job = CJob::CreateJob();
    // Sets the compiled path as well: dl.qjb gives dl.obj in the same folder. The source is not
    // compiled in this test, which writes dl.obj itself to feed in lines of its own choosing.
    job->SetJobPaths(source);
    // In the second case the long line is 14 + 1100 = 1114 characters. The line before it has
    // already gone out when the download fails, and the line after it is not sent.
    struct Case {
        const char* what;
        std::string file;
        int result;
        std::vector<std::string> sent;
    } cases[] = {
        {"blank lines are skipped, a last line without its end is not sent",
         "Job New A\r\n\r\nJob Set Header 0 0 0\r\nJob Store", 1, {"Job New A", "Job Set Header 0 0 0"}},
        {"a line beyond 1023 characters fails the download there",
         "Job New A\r\nJob Set Tag 0 " + std::string(1100, 't') + "\r\nJob Set Header 0 0 0\r\n", 0,
         {"Job New A"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\dl.obj", c.file));
        std::string compiled;
        // Reading returns the file's bytes unchanged, with blank lines and line ends. Splitting
        // into commands is left to DownloadJob.
        ASSERT_EQ(queue_.ReadCompiledJob(*job, compiled), 1) << c.what;
        EXPECT_EQ(compiled, c.file) << c.what;
        ClearSent();
        EXPECT_EQ(queue_.DownloadJob(*job, compiled), c.result) << c.what;
        EXPECT_EQ(Commands(), c.sent) << c.what;
    }
    DeleteFileA((folder_ + "\\dl.obj").c_str());
    std::string compiled;
    EXPECT_EQ(queue_.ReadCompiledJob(*job, compiled), 0);
    EXPECT_EQ(LastErrorCode(), err::kJobPath);
}

TEST_F(JobQueueTest, ABinaryCompiledJobIsNotSentAsCommands) {
    // Must be set before TransmitJobs, which compiles. With this model code the compiled file
    // starts with "qj" and is not command text.
    g_modelProfile.modelCode = 185;
    ASSERT_EQ(queue_.AddJob(Source("job.qjb", kJobSource).c_str()), 1);
    EXPECT_EQ(queue_.TransmitJobs(), 0);
    EXPECT_EQ(LastErrorCode(), err::kJobPath);
    // The compile itself succeeded and left its file on disk, so the failure belongs to the step
    // after it.
    EXPECT_EQ(ReadWholeFile(folder_ + "\\job.obj").substr(0, 2), "qj");
    // rfind with position 0 tests only the start of the command, so this checks that no command
    // begins with "Job".
    for (const std::string& c : Commands()) EXPECT_EQ(c.rfind("Job", 0), std::string::npos) << c;
}

TEST_F(JobQueueTest, CancelStopsTheTransmission) {
    const std::string job = Source("job.qjb", kJobSource);
    ASSERT_EQ(queue_.AddJob(job.c_str()), 1);
    // At the first update nothing has begun: the queue stays for a later try.
    progress_.cancelFirst = true;
    EXPECT_EQ(queue_.TransmitJobs(), 0);
    EXPECT_EQ(queue_.QueuedJobs(), 1u);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(progress_.calls.back(), "stop");

    // Cancel as the first standard starts: nothing after it, the box closed.
    progress_ = RecordingProgress();
    // The box shows the name as it is sent, with the underscore, so "Blue One" from the source
    // would not match. The job is still queued from the first try and needs no second AddJob.
    progress_.cancelOnText = "Blue_One";
    EXPECT_EQ(queue_.TransmitJobs(), 0);
    EXPECT_EQ(queue_.QueuedJobs(), 0u);
    const std::vector<std::string> sent = Commands();
    ASSERT_FALSE(sent.empty());
    // The job's steps are out but neither a Standard NEW nor the Job Store follows. Unlike the
    // cancel at the first update, this one also empties the queue.
    EXPECT_EQ(sent.back(), "Job Set Step 1 Store");
    EXPECT_EQ(progress_.calls.back(), "stop");
}

TEST_F(JobQueueTest, OfflineScreenFollowsWhatWasStored) {
    ASSERT_EQ(queue_.AddJob(Source("p.qjb", kProjectSource).c_str()), 1);
    ASSERT_EQ(queue_.TransmitJobs(), 1);
    EXPECT_EQ(Commands().back(), "GUI Set MEASURE");
    EXPECT_EQ(g_instrument.jobs.onlyProjects, 1);
    // Changed by hand, with nothing transmitted in between, to show that SetOfflineMode picks its
    // screen from this flag: 1 gives MEASURE and 0 gives JOBS.
    g_instrument.jobs.onlyProjects = 0;
    ClearSent();
    EXPECT_EQ(g_instrument.SetOfflineMode(), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"Param Set AllowStdAuto 1", "Param Set AllowSampleStore 1",
                                                    "GUI Set JOBS"}));
    // The first command failing ends the call: neither AllowSampleStore nor the screen command
    // follows.
    sim_.Arm(sim::Fault::Matching("Param Set AllowStdAuto*").Status(0x2));
    ClearSent();
    EXPECT_EQ(g_instrument.SetOfflineMode(), 0);
    EXPECT_EQ(Commands(), std::vector<std::string>{"Param Set AllowStdAuto 1"});
}

TEST_F(JobQueueTest, StandardNumbersRunOnUntilTheStandardsAreCleared) {
    const std::string job = Source("job.qjb", kJobSource);
    ASSERT_EQ(queue_.AddJob(job.c_str()), 1);
    ASSERT_EQ(queue_.TransmitJobs(), 1);
    ASSERT_EQ(queue_.AddJob(Source("p.qjb", kProjectSource).c_str()), 1);
    ASSERT_EQ(queue_.AddJob(job.c_str()), 1);
    ASSERT_EQ(queue_.TransmitJobs(), 1);
    // The first transmission sent 2 standards. The second sends the project's 1 and the job's 2,
    // so entry 1 is 2 + 1 = 3 and entry 2 is 3 + 2 = 5, while entry 0 reads 0.
    EXPECT_EQ(queue_.StandardStart(0), 0);
    EXPECT_EQ(queue_.StandardStart(1), 3);
    EXPECT_EQ(queue_.StandardStart(2), 5);
    ASSERT_EQ(queue_.ClearReferences(), 1);
    EXPECT_EQ(queue_.StandardsSent(), 0u);
}

TEST_F(JobQueueTest, ClearsSendTheirCommandsInOrder) {
    // The total given to the box depends on the number of samples, and 31 and 32 lie on either
    // side of a step: 30 for the one, 40 for the other.
    struct Case {
        int samples;
        int total;
    } totals[] = {{31, 30}, {32, 40}, {100, 60}};
    for (const Case& c : totals) {
        // Writes the simulator's state directly, so no command is logged. assign replaces the
        // whole list, which gives each round its exact count.
        sim_.Modify([&c](sim::InstrumentState& s) { s.stored.samples.assign(c.samples, sim::StoredSample{}); });
        progress_ = RecordingProgress();
        ClearSent();
        EXPECT_EQ(queue_.ClearSamples(), 1);
        EXPECT_EQ(progress_.calls.front(), "update Clearing Samples...|-|0|" + std::to_string(c.total) + "|1");
        EXPECT_EQ(Commands(), (std::vector<std::string>{"Sample Get Count", "Sample Clear ALL"}));
    }
    // No samples: no box, nothing cleared.
    progress_ = RecordingProgress();
    ClearSent();
    EXPECT_EQ(queue_.ClearSamples(), 1);
    EXPECT_TRUE(progress_.calls.empty());
    EXPECT_EQ(Commands(), std::vector<std::string>{"Sample Get Count"});

    // Samples are needed again, since ClearJobs goes on through the standards to the samples and
    // would leave out the sample clear at a count of 0.
    sim_.Modify([](sim::InstrumentState& s) { s.stored.samples.assign(3, sim::StoredSample{}); });
    ClearSent();
    ASSERT_EQ(queue_.AddJob(Source("job.qjb", kJobSource).c_str()), 1);
    EXPECT_EQ(queue_.ClearJobs(), 1);
    EXPECT_EQ(queue_.QueuedJobs(), 0u);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"Job Clear Job All", "Job Clear Image All",
                                                    "Project Clear All", "Standard Clear ALL", "Sample Get Count",
                                                    "Sample Clear ALL"}));

    // A failing image clear ends it there; the queue is empty all the same.
    ASSERT_EQ(queue_.AddJob(Source("job.qjb", kJobSource).c_str()), 1);
    sim_.Arm(sim::Fault::Matching("Job Clear Image All").Status(0x2));
    ClearSent();
    EXPECT_EQ(queue_.ClearJobs(), 0);
    EXPECT_EQ(queue_.QueuedJobs(), 0u);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"Job Clear Job All", "Job Clear Image All"}));

    // Cancel pressed while the standards are cleared: no sample clear, box closed.
    sim_.Modify([](sim::InstrumentState& s) { s.stored.samples.assign(3, sim::StoredSample{}); });
    progress_ = RecordingProgress();
    // Stands in for the simulator's own clear and sets the flag while the command is being
    // answered, so the press falls between two updates of the box.
    sim_.Register("standard clear all", [this](sim::CommandContext&) {
        progress_.cancelled = true;
        return sim::Reply::Ok();
    });
    ClearSent();
    EXPECT_EQ(queue_.ClearReferences(), 0);
    EXPECT_EQ(Commands(), std::vector<std::string>{"Standard Clear ALL"});
    EXPECT_EQ(progress_.calls.back(), "end");
}

// An instrument that keeps no samples answers the count with a status: every clear
// succeeds without a sample clear. Only a count lost on the link fails.
TEST_F(JobQueueTest, ACountAnsweredWithAStatusCountsAsNoSamples) {
    sim_.Modify([](sim::InstrumentState& s) { s.stored.samples.assign(3, sim::StoredSample{}); });
    struct Case {
        const char* name;
        // A pointer to member lets one loop run all three clears. The call needs the parentheses
        // in (queue_.*c.clear)(), because a plain call binds tighter than .*.
        int (CJobQueue::*clear)();
        std::vector<std::string> sent;
    } cases[] = {
        {"ClearSamples", &CJobQueue::ClearSamples, {"Sample Get Count"}},
        {"ClearReferences", &CJobQueue::ClearReferences, {"Standard Clear ALL", "Sample Get Count"}},
        {"ClearJobs",
         &CJobQueue::ClearJobs,
         {"Job Clear Job All", "Job Clear Image All", "Project Clear All", "Standard Clear ALL", "Sample Get Count"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.Arm(sim::Fault::Matching("Sample Get Count").Status(0x2));
        ClearSent();
        EXPECT_EQ((queue_.*c.clear)(), 1);
        EXPECT_EQ(Commands(), c.sent);
    }
    // The three samples were there all along. They survive because the status answer kept each
    // clear from sending Sample Clear ALL.
    EXPECT_EQ(Stored().samples.size(), 3u);

    // No answer arrives at all, unlike the status above. The count is then unknown, so the clear
    // fails and sends nothing more.
    sim_.Arm(sim::Fault::Matching("Sample Get Count").Drop());
    ClearSent();
    EXPECT_EQ(queue_.ClearSamples(), 0);
    EXPECT_EQ(Commands(), std::vector<std::string>{"Sample Get Count"});
}

}  // namespace
