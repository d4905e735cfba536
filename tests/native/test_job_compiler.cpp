// The compiled job file in both forms, checked against bytes laid out field by field
// from the record tables, and the rules for its path.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/text_util.h"
#include "jobs/job_compiler.h"
#include "tests/native/job_fixture.h"

namespace {

// Answers the parameter queries from a table and records what was asked.
class FakeHost : public JobCompileHost {
public:
    bool text = false;
    bool lampFromHeader = false;
    // IllumObs has no entry on purpose: its query fails, and the compiler has to fall back to its
    // default of 9.
    std::vector<std::pair<std::string, int>> answers = {{"ColorSpace", 5}, {"Average", 4}, {"MeasLampMode", 1}};
    std::vector<std::string> asked;

    bool UsesTextForm() override { return text; }
    bool LampModeFromHeader() override { return lampFromHeader; }
    bool AskParam(const char* name, int& value) override {
        // The name is recorded before the lookup, so failed queries show up in the list too.
        asked.push_back(name);
        for (const auto& a : answers)
            if (a.first == name) {
                value = a.second;
                return true;
            }
        // The caller's value stays untouched here, so a default must come from the compiler.
        return false;
    }
    std::string SafeNarrow(const std::string& t) override {
        std::string out;
        for (wchar_t c : UnescapeToWide(t)) out.push_back(c >= 0x20 && c < 0x80 && c != '?' ? char(c) : '_');
        return out;
    }
};

// Little-endian fields appended one by one.
struct Bytes {
    std::string b;
    Bytes& I(uint64_t v, int size) {
        // Shifting out the low byte first fixes the byte order whatever the machine uses: I(5, 2)
        // appends 05 00. The size may be at most 8, the width of the value.
        for (int i = 0; i < size; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& Text(const std::string& t, size_t size) {
        b += t;
        // The text must not be longer than the field, because the unsigned subtraction would wrap
        // to a huge padding.
        b.append(size - t.size(), '\0');
        return *this;
    }
    Bytes& Head(int layout, int flags, uint64_t mask, int standard, int average, int key, int lamp,
                const std::string& title) {
        // These fields add up to 64 bytes: 32 of numbers and 32 of title.
        return I(layout, 4).I(flags, 4).I(mask, 8).I(standard, 4).I(average, 4).I(key, 4).I(lamp, 4).Text(title, 32);
    }
};

const char* const kSource =
    "[Header]\ncomment=Demo\njobid=J1\nbackbutton=true\n\n"
    "[Standards]\nstd_id0=G0\nstd0=Std A\nstd_id1=G1\nstd1=Std B\n\n"
    "[Tag]\ntag0=Batch\n\n"
    "[Prompt]\nprompt1=Insert\nprompt2=the \\u00e9 sample?\nimagelayout=3\nimage=c:\\img\\p.bmp\n\n"
    "[Measurement]\ncomment=Front\nprompt1=Measure\nskippable=true\naverage=0\n\n"
    "[Loop Begin]\n\n"
    "[Measurement]\nall stds=false\nstds=G1\nskippable=1\ntags=Batch\ncolorspace=2\nreadkey=true\n";

TEST(JobCompiler, BinaryFormMatchesTheRecordTables) {
    JobFolder folder;
    std::unique_ptr<CJob> job = LoadJobText(folder, kSource);
    FakeHost host;
    ASSERT_EQ(CompileJob(*job, 5, host), 1);

    Bytes e;
    // Five steps follow: one for the prompt and two for each of the two measurements. The 3 counts
    // the tag entries on the next line, which are the job id, the defined tag and the first
    // measurement's comment.
    e.Text("qj", 2).I(1, 2).I(5, 2).I(3, 2).I(2, 4);
    e.Text(":JBI:J1", 44).Text("Batch", 44).Text("Front", 44);
    e.Head(3, 1, 0, 0, 0, 3, 0, "Instructions").Text("Insert\n\nthe _ sample_\n\n", 256).Text("p.bmp", 32);
    // The mask has one bit for each tag entry: 0x5 picks the job id and "Front", at 0 and 2, while
    // 0x2 further down picks "Batch" at 1.
    e.Head(0, 0x12, 0x5, 0, 1, 1, 1, "Measurement").Text("Measure\n\n\n\n", 256).Text("", 32);
    // A result step carries colour space and illuminant in place of text and image. The 5 is the
    // host's answer, the 9 the default for the unanswered query.
    e.Head(4, 0x11, 0x5, 0, 1, 1, 1, "Result").I(5, 4).I(9, 4);
    e.Head(0, 0x0B, 0x2, 7, 4, 2, 1, "Measurement").Text("\n\n\n\n", 256).Text("", 32);
    e.Head(4, 0x09, 0x2, 7, 4, 2, 1, "Result").I(2, 4).I(9, 4);
    // This checks the expected bytes themselves. A step with text takes 64 + 256 + 32 = 352 bytes
    // and a result step 64 + 8 = 72, so a measurement with its result takes 424.
    EXPECT_EQ(e.b.size(), 12u + 3 * 44 + 352 + 2 * 424);
    EXPECT_EQ(folder.Read(folder.Path() + "/job.obj"), e.b);
    // The lamp mode is asked once for the whole job. The second measurement sets its own colour
    // space and the first its average, so each of these is asked once, while the illuminant is
    // open in both.
    EXPECT_EQ(host.asked, (std::vector<std::string>{"MeasLampMode", "ColorSpace", "IllumObs", "IllumObs", "Average"}));
}

TEST(JobCompiler, TextFormIsTheCommandScript) {
    JobFolder folder;
    std::unique_ptr<CJob> job = LoadJobText(folder, kSource, nullptr, "Upper.QJB");
    FakeHost host;
    host.text = true;
    ASSERT_EQ(CompileJob(*job, 5, host), 1);
    // The script keeps escapes as written and joins the prompts with an escaped blank, unlike the
    // underscores and line feeds of the binary form. Some step numbers also differ between the
    // forms, such as flags 19 here and 0x12 there, so neither expectation can be derived from the
    // other.
    const std::string expected =
        "Job New Demo\r\n"
        "Job Set Header 5 3 2\r\n"
        "Job Set Tag 0 :JBI:J1\r\n"
        "Job Set Tag 1 Batch\r\n"
        "Job Set Tag 2 Front\r\n"
        "Job Set Step 0 Other 0 1 0 0 0 1 3 1\r\n"
        "Job Set Step 0 Title Instructions\r\n"
        "Job Set Step 0 Instr Insert\\u0020the \\u00e9 sample?\r\n"
        "Job Set Step 0 Store\r\n"
        "Job Set Step 1 Other 0 19 5 0 0 1 1 1\r\n"
        "Job Set Step 1 Title Measurement\r\n"
        "Job Set Step 1 Instr Measure\r\n"
        "Job Set Step 1 Store\r\n"
        "Job Set Step 2 Other 4 17 5 0 0 1 1 1 5 9\r\n"
        "Job Set Step 2 Store\r\n"
        "Job Set Step 3 Other 0 11 2 0 6 4 2 1\r\n"
        "Job Set Step 3 Title Measurement\r\n"
        "Job Set Step 3 Instr \r\n"
        "Job Set Step 3 Store\r\n"
        "Job Set Step 4 Other 4 9 2 0 6 4 2 1 2 9\r\n"
        "Job Set Step 4 Store\r\n";
    // The source's upper-case name gives a lower-case compiled name.
    EXPECT_EQ(folder.Read(folder.Path() + "/upper.obj"), expected);
}

TEST(JobCompiler, HeaderLampModeAndTagCountsWithGaps) {
    JobFolder folder;
    // No job id, tags 0 and 1: the count is 2, so the empty job-id entry and tag 0 go.
    std::unique_ptr<CJob> job = LoadJobText(
        folder, "[Header]\nduallamp=true\n\n[Standards]\nstd_id0=G\n\n[Tag]\ntag0=A\ntag1=B\n\n[Measurement]\n");
    FakeHost host;
    host.text = true;
    host.lampFromHeader = true;
    ASSERT_EQ(CompileJob(*job, 0, host), 1);
    const std::string file = folder.Read(folder.Path() + "/job.obj");
    // The fragment runs on into the first step, which proves that no third tag line comes between.
    EXPECT_NE(file.find("Job Set Header 2 2 0\r\nJob Set Tag 0 \r\nJob Set Tag 1 A\r\nJob Set Step 0"),
              std::string::npos);
    // The closing 3 is the lamp mode taken from the header's duallamp key, so the host is not
    // asked for it.
    EXPECT_NE(file.find("Job Set Step 0 Other 0 18 1 0 0 4 1 3\r\n"), std::string::npos);
    EXPECT_EQ(host.asked, (std::vector<std::string>{"ColorSpace", "IllumObs", "Average"}));
}

TEST(JobCompiler, FailuresAndOutputPath) {
    EXPECT_EQ(CompiledJobPath("C:\\Jobs\\Paint.QJB"), "C:\\Jobs\\paint.obj");
    EXPECT_EQ(CompiledJobPath("C:\\a.qjb.d\\job.qjb"), "C:\\a.qjb.d\\job.obj");
    EXPECT_EQ(CompiledJobPath("C:\\Jobs\\Paint.txt"), "C:\\Jobs\\paint.txt.obj");
    EXPECT_EQ(CompiledJobPath("job"), "job.obj");

    JobFolder folder;
    FakeHost host;
    // No measurement: nothing to compile, no file.
    std::unique_ptr<CJob> project = LoadJobText(folder, "[Standards]\nstd_id0=G\n\n[Prompt]\n", nullptr, "p.qjb");
    EXPECT_EQ(CompileJob(*project, 0, host), 0);
    EXPECT_EQ(folder.Read(folder.Path() + "/p.obj"), "");

    // One standard asked for but not found: a partial file and a failure.
    std::unique_ptr<CJob> bad =
        LoadJobText(folder, "[Standards]\nstd_id0=G\n\n[Measurement]\nall stds=0\nstds=missing\n", nullptr, "b.qjb");
    EXPECT_EQ(CompileJob(*bad, 0, host), 0);
    EXPECT_EQ(folder.Read(folder.Path() + "/b.obj").substr(0, 2), "qj");

    // A file of the output's name that is no compiled job is never replaced, and the
    // failure says which file and why.
    const std::string job = "[Standards]\nstd_id0=G\n\n[Measurement]\n";
    const std::string output = folder.Path() + "/notes.obj";
    std::unique_ptr<CJob> keep = LoadJobText(folder, job, nullptr, "notes");
    folder.Write("notes.obj", "precious");
    std::string failure;
    EXPECT_EQ(CompileJob(*keep, 0, host, &failure), 0);
    EXPECT_EQ(failure, output + " is a file that is no compiled job and is not replaced");
    EXPECT_EQ(folder.Read(output), "precious");
    EXPECT_EQ(folder.Read(folder.Path() + "/notes"), job);
    // An earlier compiled file, or the empty file an interrupted compile leaves, is replaced.
    for (const char* earlier : {"qj old", ""}) {
        folder.Write("notes.obj", earlier);
        failure.clear();
        EXPECT_EQ(CompileJob(*keep, 0, host, &failure), 1) << failure;
        EXPECT_EQ(folder.Read(output).size(), 12u + 424) << "no tags, one measurement";
    }
    // A folder of that name stays.
    std::unique_ptr<CJob> inFolder = LoadJobText(folder, job, nullptr, "sub.qjb");
    std::filesystem::create_directory(folder.Path() + "/sub.obj");
    EXPECT_EQ(CompileJob(*inFolder, 0, host, &failure), 0);
    EXPECT_EQ(failure, folder.Path() + "/sub.obj is a folder and is not replaced");
}

TEST(JobCompiler, ParameterGettersAskOnlyForOpenValues) {
    // A job value of -1 means open and sends the query to the host. An average of 0 is not open:
    // it becomes 1 without a query. With no answer the defaults are 1 for colour space, 9 for
    // illuminant, 1 for average and 0 for lamp mode.
    struct Case {
        int (*getter)(JobCompileHost&, int);
        int jobValue;
        bool answers;
        int expected;
        bool asks;
    } cases[] = {
        {GetColorSpaceParam, 0, true, 0, false},   {GetColorSpaceParam, -1, true, 5, true},
        {GetColorSpaceParam, -1, false, 1, true},  {GetIllumObsParam, 3, true, 3, false},
        {GetIllumObsParam, -1, false, 9, true},    {GetAverageParam, 0, true, 1, false},
        {GetAverageParam, 2, true, 2, false},      {GetAverageParam, -1, true, 4, true},
        {GetAverageParam, -1, false, 1, true},     {GetMeasLampModeParam, -1, false, 0, true},
        {GetMeasLampModeParam, 3, true, 3, false},
    };
    for (const Case& c : cases) {
        FakeHost host;
        if (!c.answers) host.answers.clear();
        EXPECT_EQ(c.getter(host, c.jobValue), c.expected);
        EXPECT_EQ(!host.asked.empty(), c.asks);
    }
}

}  // namespace
