// Jobs, standards, the clears and stored samples through the DLL's exports, end to end
// over a COM port to the native simulator, with the progress box on the display.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/core/text_util.h"
#include "tests/support/driver_boxes.h"
#include "tests/win/test_connect_rig.h"
#include "ui/cancel_dlg.h"

namespace {

using conntest::ConnectedDriver;
using conntest::IntFn;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The measurement names only G-1, the second standard, so its step must carry that standard's
// number within the transmission. The last reflectance value differs from the other 30, which
// would show a lost or shifted value. The tolerance name l*a*b* is in lower case and is still
// recognised.
const char* const kJobSource =
    "[Header]\r\ncomment=Paint Line\r\njobid=J7\r\n\r\n"
    "[Standards]\r\n"
    "std_id0=G-0\r\nstd0=Blue One\r\nnum tol0=1\r\n"
    "std0tol0=l*a*b*,D65/10,SPIN,1.0,1.5,2.0\r\n"
    "refl0=SPIN,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,"
    "0.5,0.5,0.5,0.5,0.5,0.25\r\n"
    "std_id1=G-1\r\nstd1=Red\r\nnum tol1=1\r\nstd1tol0=DE*,D65/10,SPIN,0.8\r\n\r\n"
    "[Tag]\r\ntag0=Batch\r\n\r\n"
    "[Prompt]\r\nprompt1=Insert the sample\r\n\r\n"
    "[Measurement]\r\nprompt1=Measure\r\ntags=Batch\r\nall stds=false\r\nstds=G-1\r\n";

// Uses bare line feeds where the job source uses CR LF, so both kinds of line end are read.
const char* const kProjectSource = "[Header]\ncomment=Shelf\n\n[Standards]\nstd_id0=P-0\nstd0=Grey\n";

// 30 values of 0.5, then `last` as the 31st.
std::string Spectrum(const char* last) {
    // `last` is appended exactly as given. Use "0.250000" to match what the driver sends, which
    // has six decimals. A shorter "0.25" will do for samples put into the simulator.
    std::string text;
    for (int i = 0; i < 30; ++i) text += "0.500000 ";
    return text + last;
}

// Each value takes 9 characters with its space, so 30 * 9 - 1 = 269 characters keep 30 values and
// drop the trailing space. That is one value short of a full set.
std::string ThirtyValues() { return Spectrum("").substr(0, 30 * 9 - 1); }

class JobsDll : public ConnectedDriver {
protected:
    void SetUp() override {
        ConnectedDriver::SetUp();
        // A failed ASSERT in the base set-up returns only from that function. Without this check
        // the lines below would go on with a driver that may not have been loaded.
        if (HasFatalFailure()) return;
        // Exports are looked up by name and carry no signature, so each type written here must
        // agree with the DLL's own function. A wrong one would still compile.
        addJob_ = dll_->Get<int (*)(const char*)>("AddJob");
        transmit_ = dll_->Get<IntFn>("TransmitJobs");
        clearJobs_ = dll_->Get<IntFn>("ClearJobs");
        clearReferences_ = dll_->Get<IntFn>("ClearReferences");
        clearSamples_ = dll_->Get<IntFn>("ClearSamples");
        offline_ = dll_->Get<IntFn>("SetOfflineMode");
        sampleCount_ = dll_->Get<IntFn>("GetSampleCount");
        setSample_ = dll_->Get<int (*)(int)>("SetCurrentSample");
        tagCount_ = dll_->Get<IntFn>("GetSampleTagCount");
        tag_ = dll_->Get<const char* (*)(int)>("GetSampleTag");
        data_ = dll_->Get<float (*)(int, int)>("GetSampleData");
        reference_ = dll_->Get<const char* (*)()>("GetSampleReference");
        dateTime_ = dll_->Get<int* (*)()>("GetSampleDateTime");
        auto setConfiguration = dll_->Get<int (*)(const char*)>("SetConfiguration");
        // Checks all the pointers in one place before the first call, so a missing export fails
        // here and not as a call through null.
        ASSERT_TRUE(addJob_ && transmit_ && clearJobs_ && clearReferences_ && clearSamples_ && offline_ &&
                    sampleCount_ && setSample_ && tagCount_ && tag_ && data_ && reference_ && dateTime_ &&
                    setConfiguration);
        ASSERT_EQ(connect_(), 1) << errorText_();
        setConfiguration("STOP_POLL");
        folder_ = MakeTempFolder("jobsdll");
        // Comes last, so the commands of connecting and configuring are not in the log a test
        // reads.
        ASSERT_TRUE(sim_.ClearLog());
    }
    std::string Source(const char* name, const char* text) {
        const std::string path = folder_ + "\\" + name;
        EXPECT_TRUE(WriteWholeFile(path, text));
        return path;
    }
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const std::string& c : conntest::WithoutPolls(sim_.LogTexts()))
            if (c != "GUI Get") out.push_back(c);
        return out;
    }
    std::string StoredValue(const std::string& key) {
        for (const auto& e : sim_.Stored())
            if (e.first == key) return e.second;
        return "<none>";
    }

    int (*addJob_)(const char*) = nullptr;
    IntFn transmit_ = nullptr, clearJobs_ = nullptr, clearReferences_ = nullptr, clearSamples_ = nullptr;
    IntFn offline_ = nullptr, sampleCount_ = nullptr, tagCount_ = nullptr;
    int (*setSample_)(int) = nullptr;
    const char* (*tag_)(int) = nullptr;
    float (*data_)(int, int) = nullptr;
    const char* (*reference_)() = nullptr;
    int* (*dateTime_)() = nullptr;
    std::string folder_;
};

TEST_F(JobsDll, TransmitStoresJobsProjectsAndStandards) {
    ASSERT_EQ(addJob_(Source("Shelf.qjb", kProjectSource).c_str()), 1) << errorText_();
    ASSERT_EQ(addJob_(Source("Paint.QJB", kJobSource).c_str()), 1) << errorText_();
    ASSERT_EQ(transmit_(), 1) << errorText_();

    // The prompt becomes step 0 and moves the measurement to steps 1 and 2. The fifth number after
    // "Step 1 Other" is the standard to compare with, counted from 0 over the whole transmission:
    // Grey is 0, Blue_One 1 and Red 2, so G-1 gives 2. DE* has a single limit, so 0.8 goes out as
    // "0.800000 0 0".
    const std::vector<std::string> expected = {
        "Param Get MeasLampMode", "Param Get ColorSpace", "Param Get IllumObs", "Param Get Average",
        "Project New Shelf", "Standard NEW Grey", "Standard Set GUID P-0", "Standard Store", "Project Store",
        "Job New Paint_Line", "Job Set Header 3 2 0", "Job Set Tag 0 :JBI:J7", "Job Set Tag 1 Batch",
        "Job Set Step 0 Other 0 1 0 0 0 1 3 0", "Job Set Step 0 Title Instructions",
        "Job Set Step 0 Instr Insert the sample", "Job Set Step 0 Store",
        "Job Set Step 1 Other 0 10 3 0 2 1 1 0", "Job Set Step 1 Title Measurement",
        "Job Set Step 1 Instr Measure", "Job Set Step 1 Store",
        "Job Set Step 2 Other 4 9 3 0 2 1 1 0 1 9", "Job Set Step 2 Store",
        "Standard NEW Blue_One", "Standard Set GUID G-0", "Standard Set Refl SPIN " + Spectrum("0.250000"),
        "Standard Set Tolerance Type 1 dLab", "Standard Set Tolerance Geometry 1 SPIN",
        "Standard Set Tolerance IllumObs 1 D65/10", "Standard Set Tolerance High 1 1.000000 1.500000 2.000000",
        "Standard Set Tolerance Asymmetric 1 0", "Standard Set Tolerance Enable 1", "Standard Store",
        "Standard NEW Red", "Standard Set GUID G-1", "Standard Set Tolerance Type 1 dELab",
        "Standard Set Tolerance Geometry 1 SPIN", "Standard Set Tolerance IllumObs 1 D65/10",
        "Standard Set Tolerance High 1 0.800000 0 0", "Standard Set Tolerance Asymmetric 1 0",
        "Standard Set Tolerance Enable 1", "Standard Store", "Job Store",
        "Param Set AllowStdAuto 1", "Param Set AllowSampleStore 1", "GUI Set JOBS",
    };
    EXPECT_EQ(Commands(), expected);

    // The instrument now holds the project, the job and the three standards as sent.
    const Entries stored = sim_.Stored();
    // Matches key and value together over all entries, so it also works for a key that occurs more
    // than once.
    auto has = [&stored](const std::string& key, const std::string& value) {
        for (const auto& e : stored)
            if (e.first == key && e.second == value) return true;
        return false;
    };
    EXPECT_TRUE(has("project.1.name", "Shelf"));
    EXPECT_TRUE(has("project.1.standards", "1"));
    EXPECT_TRUE(has("job.1.name", "Paint_Line"));
    // Standard 1 went to the project, which was queued first, so the job's own two start at 2.
    EXPECT_TRUE(has("job.1.standards", "2,3"));
    EXPECT_TRUE(has("standard.2.name", "Blue_One"));
    EXPECT_TRUE(has("standard.2.guid", "G-0"));
    EXPECT_TRUE(has("standard.2.refl.SPIN", Spectrum("0.250000")));
    EXPECT_TRUE(has("standard.2.tol.1.high", "1.000000 1.500000 2.000000"));
    EXPECT_TRUE(has("standard.2.tol.1.enabled", "1"));
    EXPECT_TRUE(has("standard.3.tol.1.type", "dELab"));
    EXPECT_TRUE(has("standard.3.tol.1.high", "0.800000 0 0"));

    // The queue is empty: a second transmission only goes offline again.
    ASSERT_TRUE(sim_.ClearLog());
    // The first transmission left the instrument on its jobs screen, so this one goes to MAIN
    // first. It ends on MEASURE because nothing in this queue was a job, although the earlier job
    // is still stored.
    ASSERT_EQ(transmit_(), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"GUI Set MAIN", "Param Set AllowStdAuto 1",
                                                    "Param Set AllowSampleStore 1", "GUI Set MEASURE"}));
}

// The paint job under another name.
std::string Renamed(const std::string& comment) {
    std::string text = kJobSource;
    const std::string from = "comment=Paint Line";
    // The searched line must stay in kJobSource as it is written here. If find missed it, replace
    // would get npos as its position and throw std::out_of_range.
    return text.replace(text.find(from), from.size(), "comment=" + comment);
}

// Two sources can compile to one file, and a source queued twice compiles with other
// standard numbers the second time: each job is stored as its own compile made it.
TEST_F(JobsDll, EachJobIsStoredAsItsOwnCompileMadeIt) {
    // "k" and "k.qjb" both compile to k.obj, so the second compile overwrites the first one's file
    // before anything is sent. Both names come out right only if each job's compiled text is kept
    // from its own compile.
    ASSERT_EQ(addJob_(Source("k", Renamed("Plain").c_str()).c_str()), 1) << errorText_();
    ASSERT_EQ(addJob_(Source("k.qjb", Renamed("Queued").c_str()).c_str()), 1) << errorText_();
    ASSERT_EQ(transmit_(), 1) << errorText_();
    EXPECT_EQ(StoredValue("job.1.name"), "Plain");
    EXPECT_EQ(StoredValue("job.2.name"), "Queued");
    // The file on disk is the last compile's, as the compiler wrote it.
    EXPECT_EQ(ReadWholeFile(folder_ + "\\k.obj").rfind("Job New Queued\r\n", 0), 0u);

    // Numbered from the start again, on an instrument that holds no job.
    ASSERT_EQ(clearJobs_(), 1) << errorText_();
    const std::string twice = Source("twice.qjb", kJobSource);
    // Queued first and third with another job between them. Each job has two standards, so the
    // three start at 0, 2 and 4, and their second standards are 1, 3 and 5. If the third job
    // reused the first one's compile, it would carry 1 instead of 5.
    ASSERT_EQ(addJob_(twice.c_str()), 1);
    ASSERT_EQ(addJob_(Source("other.qjb", Renamed("Other").c_str()).c_str()), 1);
    ASSERT_EQ(addJob_(twice.c_str()), 1);
    ASSERT_TRUE(sim_.ClearLog());
    ASSERT_EQ(transmit_(), 1) << errorText_();
    // The measurement compares with the job's second standard: the transmission's
    // standard 2, 4 and 6, sent counted from 0.
    const char* const measurement[] = {"Job Set Step 1 Other 0 10 3 0 1 1 1 0", "Job Set Step 1 Other 0 10 3 0 3 1 1 0",
                                       "Job Set Step 1 Other 0 10 3 0 5 1 1 0"};
    const Entries stored = sim_.Stored();
    for (int job = 1; job <= 3; ++job) {
        std::string line = "<none>";
        for (const auto& e : stored)
            if (e.first == "job." + std::to_string(job) + ".line" && e.second.rfind("Job Set Step 1 Other ", 0) == 0)
                line = e.second;
        EXPECT_EQ(line, measurement[job - 1]) << "job " << job;
    }
    EXPECT_EQ(StoredValue("job.2.name"), "Other");
}

TEST_F(JobsDll, OfflineModeAndTheThreeClears) {
    ASSERT_EQ(offline_(), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"Param Set AllowStdAuto 1", "Param Set AllowSampleStore 1",
                                                    "GUI Set JOBS"}));
    // The command was accepted, yet the simulator lists no stored entry for AllowStdAuto.
    // AllowSampleStore is read back through Get.
    EXPECT_EQ(StoredValue("param.AllowStdAuto"), "<none>");
    EXPECT_EQ(*sim_.Get("param.AllowSampleStore"), "1");

    ASSERT_EQ(addJob_(Source("paint.qjb", kJobSource).c_str()), 1);
    ASSERT_EQ(transmit_(), 1);
    // Adds a sample on the simulator's side, with no command from the driver. Without one the
    // count would be 0 and Sample Clear ALL would not be sent.
    ASSERT_TRUE(sim_.Ok("addsample"));
    ASSERT_TRUE(sim_.ClearLog());
    EXPECT_EQ(clearSamples_(), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"Sample Get Count", "Sample Clear ALL"}));
    // Clearing the samples leaves the standards alone. Clearing the references below takes the
    // standards and the samples but keeps the job.
    EXPECT_EQ(StoredValue("standard.1.name"), "Blue_One");

    ASSERT_TRUE(sim_.Ok("addsample"));
    ASSERT_TRUE(sim_.ClearLog());
    EXPECT_EQ(clearReferences_(), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"Standard Clear ALL", "Sample Get Count", "Sample Clear ALL"}));
    EXPECT_EQ(StoredValue("standard.1.name"), "<none>");
    EXPECT_EQ(StoredValue("job.1.name"), "Paint_Line");

    ASSERT_TRUE(sim_.ClearLog());
    EXPECT_EQ(clearJobs_(), 1);
    // GUI Set MAIN comes first because the transmission left the jobs screen up. No Sample Clear
    // ALL follows the count, since the reference clear has already removed the samples.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"GUI Set MAIN", "Job Clear Job All", "Job Clear Image All",
                                                    "Project Clear All", "Standard Clear ALL", "Sample Get Count"}));
    EXPECT_TRUE(sim_.Stored().empty());
}

// A count the instrument answers as negative is no count of 0: each clear still sends
// the sample clear.
TEST_F(JobsDll, ANegativeSampleCountStillClearsTheSamples) {
    struct Case {
        const char* name;
        IntFn clear;
        std::vector<std::string> sent;
    } cases[] = {
        {"ClearSamples", clearSamples_, {"Sample Get Count", "Sample Clear ALL"}},
        {"ClearReferences", clearReferences_, {"Standard Clear ALL", "Sample Get Count", "Sample Clear ALL"}},
        {"ClearJobs",
         clearJobs_,
         {"Job Clear Job All", "Job Clear Image All", "Project Clear All", "Standard Clear ALL", "Sample Get Count",
          "Sample Clear ALL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Added anew in each round, because the round before cleared it.
        ASSERT_TRUE(sim_.Ok("addsample"));
        // The reply carries status 0x0, a success, with -5 as the count. It therefore differs from
        // both a count of 0 and an answer with an error status, and those two lead to no sample
        // clear.
        ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Sample Get Count").Reply("Sample 0x0 -5")));
        ASSERT_TRUE(sim_.ClearLog());
        EXPECT_EQ(c.clear(), 1) << errorText_();
        EXPECT_EQ(Commands(), c.sent);
        EXPECT_EQ(StoredValue("sample.1.time"), "<none>");
    }
}

TEST_F(JobsDll, StoredSamplesReadBack) {
    ASSERT_TRUE(sim_.Ok("addstandard name=Blue guid=GUID-BLUE"));
    // The simulator splits its arguments at spaces, so spaces inside a value are written %20 or go
    // through Escape. This date has a two-digit year, and 19 is read as 2019.
    ASSERT_TRUE(sim_.Ok("addsample time=12:34:56%2012/31/19 spin=" + sim::Escape(Spectrum("0.25")) +
                        " spex=" + sim::Escape(Spectrum("0.75")) + " standard=1 tags=Batch%20Shift"));
    // standard=0 names no standard, so the reference reads back empty. tagstatus makes the tag
    // query answer with a status, which counts as no tags and does not fail the sample.
    ASSERT_TRUE(sim_.Ok("addsample time=01:02:03%2002/03/2024 spin=" + sim::Escape(Spectrum("0.25")) +
                        " spex=" + sim::Escape(Spectrum("0.75")) + " standard=0 tagstatus=C8"));
    // Has two faults at once: a time that cannot be read, and a second set one value short. The
    // short set fails the sample.
    ASSERT_TRUE(sim_.Ok("addsample time=late spin=" + sim::Escape(Spectrum("0.25")) +
                        " spex=" + sim::Escape(ThirtyValues()) + " standard=1"));
    EXPECT_EQ(sampleCount_(), 3);

    // dateTime holds year, month, day, hour, minute and second. The third row expects zeros and an
    // empty reference although that sample names standard 1, so a sample that fails to read leaves
    // no values of the one before it.
    struct Case {
        int index;
        int result;
        std::vector<int> dateTime;
        const char* reference;
        int tags;
    } cases[] = {
        {1, 1, {2019, 12, 31, 12, 34, 56}, "GUID-BLUE", 2},
        {2, 1, {2024, 2, 3, 1, 2, 3}, "", 0},
        {3, 0, {0, 0, 0, 0, 0, 0}, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setSample_(c.index), c.result) << c.index;
        // The export returns a pointer to six ints, so the values are copied into a vector at once
        // for the comparison.
        const int* t = dateTime_();
        EXPECT_EQ(std::vector<int>(t, t + 6), c.dateTime) << c.index;
        EXPECT_STREQ(reference_(), c.reference) << c.index;
        EXPECT_EQ(tagCount_(), c.tags) << c.index;
    }
    // The third sample's second set has 30 values.
    EXPECT_EQ(errorCode_(), 20499);
    EXPECT_STREQ(errorText_(), "ReadSampleData: Insufficient spectral data - Angle=SPEX, Last WL=30");

    ASSERT_EQ(setSample_(1), 1);
    // Tags count from 0, while samples count from 1.
    EXPECT_STREQ(tag_(1), "Shift");
    // The first argument picks the set, 0 for SPIN and 1 for SPEX, and 30 is the last of the 31
    // values. There is no set 2, and asking for it gives -1.
    EXPECT_FLOAT_EQ(data_(0, 30), 0.25f);
    EXPECT_FLOAT_EQ(data_(1, 30), 0.75f);
    EXPECT_FLOAT_EQ(data_(2, 0), -1.0f);
    // Samples start at 1, so 0 is refused. The refusal leaves the current sample as it was, which
    // the reference check after it shows.
    EXPECT_EQ(setSample_(0), 0);
    EXPECT_STREQ(reference_(), "GUID-BLUE");
}

// Waits for the title as well as the box, because the same box first shows the compile stage under
// another title. Returns null if the title has not appeared by the deadline.
HWND BoxShowing(const wchar_t* title, DWORD deadlineMs) {
    HWND found = nullptr;
    boxes::WaitUntil(
        [&] {
            HWND box = boxes::FindBox(0);
            if (box && boxes::WindowText(GetDlgItem(box, progress_ids::kTitle)) == title) found = box;
            return found != nullptr;
        },
        deadlineMs);
    return found;
}

TEST_F(JobsDll, CancelInTheProgressBoxStopsTheTransmission) {
    ASSERT_EQ(addJob_(Source("paint.qjb", kJobSource).c_str()), 1);
    // The first standard's command waits, so the box shows it while the test looks.
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Standard NEW Blue_One").Delay(1500)));
    // -1 means the transmission has not returned yet, as it gives 0 or 1. It is atomic because the
    // host thread writes it while this thread polls it.
    std::atomic<int> result{-1};
    // TransmitJobs does not return until the transmission ends, so it runs on its own thread and
    // leaves this one free to find the box and press Cancel.
    std::thread host([&] { result = transmit_(); });

    HWND box = BoxShowing(L"Sending Standards...", 10000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxes::WindowText(GetDlgItem(box, progress_ids::kText)), L"Blue_One");
    // Standard 1 of 2; the bar counts in tenths of a percent.
    EXPECT_EQ(SendMessageW(GetDlgItem(box, progress_ids::kBar), PBM_GETPOS, 0, 0), 500);
    EXPECT_TRUE(boxes::Press(box, IDCANCEL));
    // Polls with a deadline before the join, because join has none of its own and would wait for
    // as long as the call runs.
    EXPECT_TRUE(boxes::WaitUntil([&] { return result != -1; }, 10000));
    host.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(boxes::FindBox(0), nullptr);
    // Cancel is read after the standard's id: nothing of it follows.
    const std::vector<std::string> sent = Commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "Standard Set GUID G-0");
    // The job's header and steps had been sent, but a job is stored only by its Job Store, which
    // comes after its standards.
    EXPECT_EQ(StoredValue("job.1.name"), "<none>");
}

}  // namespace
