// Jobs benchmark: loading and compiling a job of 500 items; then TransmitJobs of a job
// with many standards against the in-process simulator, as the driver's time per
// command beside the link's own round trip for one command in the same run.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench_common.h"
#include "bench_sim_link.h"
#include "control/instrument.h"
#include "jobs/job.h"
#include "jobs/job_compiler.h"
#include "jobs/job_queue.h"
#include "sim/core/instrument.h"
#include "support/dll_sandbox.h"

namespace {

constexpr int kCompileRounds = 20;
constexpr int kStandards = 200;
constexpr int kRoundTrips = 300;

// Answers the compiler's questions with constants, so compiling needs no instrument and its time
// holds no link traffic.
class TextHost : public JobCompileHost {
public:
    bool UsesTextForm() override { return true; }
    bool LampModeFromHeader() override { return false; }
    // Every parameter reads as 1 and counts as answered.
    bool AskParam(const char*, int& value) override {
        value = 1;
        return true;
    }
    std::string SafeNarrow(const std::string& text) override { return text; }
};

// No box: the figures are the driver's and the link's alone.
class NoProgress : public JobProgress {
public:
    // Returns the same 1 for every step and, with IsCancelled at 0, lets the transmission run to
    // its end.
    int Update(const wchar_t*, const wchar_t*, int, int, int) override { return 1; }
    int IsCancelled() override { return 0; }
    int End() override { return 1; }
    void Stop() override {}
};

// "SPIN" and 31 values rising from 0.010000 to 0.310000; std::to_string writes six decimals.
std::string Reflectances() {
    std::string text = "SPIN";
    for (int w = 0; w < 31; ++w) text += "," + std::to_string(0.01 * (w + 1));
    return text;
}

// Each standard gets its own number in its id, name and tolerance keys. The "num tol" value of 2
// has to match the two tolerance lines, tol0 and tol1, written below it.
std::string StandardsSection(int count) {
    std::string text = "[Standards]\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "std_id" + n + "=GUID-" + n + "\nstd" + n + "=Standard " + n + "\nnum tol" + n + "=2\n";
        text += "std" + n + "tol0=L*A*B*,D65/10,SPIN,1.0,1.5,2.0\n";
        text += "std" + n + "tol1=DE94,D65/10,SPIN,1,1,1,1.2\n";
        text += "refl0=" + Reflectances() + "\n";
    }
    // The blank line separates this section from whatever the caller appends.
    return text + "\n";
}

// The header, standards and tags items and 497 sections: every third a prompt.
std::string FullJob() {
    std::string text = "[Header]\ncomment=Bench\njobid=B1\n\n" + StandardsSection(20) + "[Tag]\ntag0=Batch\n\n";
    for (int i = 0; i < 497; ++i) {
        if (i % 3 == 0) text += "[Prompt]\nprompt1=Step " + std::to_string(i) + "\nprompt2=Hold still\n\n";
        else text += "[Measurement]\ncomment=M" + std::to_string(i) + "\nprompt1=Measure\ntags=Batch\n\n";
    }
    return text;
}

}  // namespace

// Times loading and compiling without a link first, then opens the simulator link for the
// transmission and the round trips.
int main() {
    const std::string folder = MakeTempFolder("benchjobs");
    const std::string full = folder + "\\full.qjb";
    WriteWholeFile(full, FullJob());

    double loadMs = 0, compileMs = 0;
    int items = 0;
    TextHost host;
    // Each round creates a new job, so nothing loaded or compiled earlier is reused and the mean
    // covers the whole work every time.
    for (int r = 0; r < kCompileRounds; ++r) {
        const double a = bench::NowMs();
        std::unique_ptr<CJob> job = CJob::CreateJob();
        job->SetJobPaths(full);
        if (!job || !job->LoadJobSource()) {
            std::printf("load failed\n");
            return 1;
        }
        // This one reading ends the load time and starts the compile time, so no gap lies between
        // them.
        const double b = bench::NowMs();
        if (!CompileJob(*job, 0, host)) {
            std::printf("compile failed\n");
            return 1;
        }
        loadMs += b - a;
        compileMs += bench::NowMs() - b;
        // The same file is loaded each round, so the count of the last round stands for all.
        items = job->ItemCount();
    }
    std::printf("job of %d items: load %.2f ms, compile %.2f ms (mean of %d)\n", items, loadMs / kCompileRounds,
                compileMs / kCompileRounds, kCompileRounds);

    sim::Instrument instrument;
    bench::SimLink link(instrument);
    if (!link.Open()) {
        std::printf("link to the simulator unavailable\n");
        return 1;
    }

    const std::string many = folder + "\\many.qjb";
    // One section of 200 standards and a single measurement, so the standards make up nearly all
    // of the job.
    WriteWholeFile(many, StandardsSection(kStandards) + "[Measurement]\nprompt1=Measure\n");
    NoProgress progress;
    CJobQueue queue(g_instrument, progress);
    // Queued before the counter and the clock are read, so the figures cover TransmitJobs alone.
    if (!queue.AddJob(many.c_str())) {
        std::printf("AddJob failed\n");
        return 1;
    }
    // The simulator's counter keeps running, so the difference of two readings gives the commands
    // of this transmission.
    const std::uint64_t before = instrument.CommandsReceived();
    const double start = bench::NowMs();
    const int ok = queue.TransmitJobs();
    const double elapsed = bench::NowMs() - start;
    const std::uint64_t commands = instrument.CommandsReceived() - before;

    std::string reply;
    // Calls the link directly, without the job queue, over the connection the transmission has
    // just used. The median keeps a few slow rounds from distorting the comparison.
    const bench::Figures trip = bench::Measure(
        kRoundTrips, [&] { return g_instrument.links.current.load()->Transact("Param Get ColorSpace", reply, 3000, 0) == 1; });
    // The pause is spread over the commands: with 400 of them it adds 100 / 400 = 0.25 ms to each.
    // When no command arrived the divisor is 1, which avoids a division by zero.
    std::printf("TransmitJobs of %d standards: %s, %llu commands in %.0f ms, %.3f ms per command "
                "(includes the 100 ms pause after compiling); link round trip median %.3f ms\n",
                kStandards, ok ? "stored" : "FAILED", static_cast<unsigned long long>(commands), elapsed,
                elapsed / static_cast<double>(commands ? commands : 1), trip.medianMs);
    g_instrument.Disconnect();
    return ok ? 0 : 1;
}
