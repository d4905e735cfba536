// The job source loader and the items of every section: grammar, keys, limits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "jobs/job.h"
#include "base/decimal_number.h"
#include "jobs/job_values.h"
#include "tests/native/job_fixture.h"

namespace {

// The cast is unchecked, so the caller must know that the item at this index is a measurement. The
// first section that adds an item lands at index 3, because a job starts with three items of its
// own.
const CItemMeas& Meas(const CJob& job, int index) { return static_cast<const CItemMeas&>(*job.Item(index)); }

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// The limit is 42 characters, and a backslash with fewer than five characters after it is dropped
// together with its tail, whether or not it began an escape. 39 letters plus the six of an escape
// make 45; the cut at 42 leaves a three-character piece, so 39 letters remain. 36 letters plus the
// six of "\b.png" make exactly 42 and stay whole, while 38 plus six are cut to "\b.p" at the end,
// which goes too.
TEST(JobSource, CutItemValue) {
    struct Case {
        std::string value, expected;
    } cases[] = {
        {"ab\\cd", "ab\\cd"},                                    // under six characters: kept
        {Repeat('x', 70), Repeat('x', 42)},                       // cut to 42
        {"Blue \\u00e9", "Blue \\u00e9"},                         // complete escape at the end
        {"Blue \\u00e", "Blue "},                                 // incomplete: dropped with its backslash
        {"Name \\u00", "Name "},
        {Repeat('a', 39) + "\\u00e9", Repeat('a', 39)},           // 42nd character inside the escape
        {Repeat('a', 30) + "\\u00e9 and more text", Repeat('a', 30) + "\\u00e9 and m"},
        {Repeat('a', 36) + "\\b.png", Repeat('a', 36) + "\\b.png"},
        {Repeat('a', 38) + "\\b.png", Repeat('a', 38)},           // short file name after the cut
    };
    for (const Case& c : cases) EXPECT_EQ(CutItemValue(c.value), c.expected) << c.value;
}

TEST(JobSource, NumbersIgnoreTheLocaleAndSaturate) {
    // Leading blanks are skipped and reading stops at the first character that is not part of the
    // number; text that starts with anything else gives 0.
    EXPECT_EQ(ParseDecimalInt("  -12abc"), -12);
    EXPECT_EQ(ParseDecimalInt("+7"), 7);
    EXPECT_EQ(ParseDecimalInt("x1"), 0);
    EXPECT_EQ(ParseDecimalInt("99999999999999"), 2147483647);
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so its
    // negated literal would have a wider type.
    EXPECT_EQ(ParseDecimalInt("-99999999999999"), -2147483647 - 1);
    EXPECT_FLOAT_EQ(ParseDecimalFloat(" 0.125"), 0.125f);
    EXPECT_FLOAT_EQ(ParseDecimalFloat("-1.5e1"), -15.0f);
    // The comma ends the number under any locale, so a decimal comma loses the fraction instead of
    // being read as a point.
    EXPECT_FLOAT_EQ(ParseDecimalFloat("1,5"), 1.0f);
    EXPECT_FLOAT_EQ(ParseDecimalFloat("abc"), 0.0f);
    EXPECT_EQ(FormatFixed6(1.5), "1.500000");
    // The sign survives rounding to zero, just as printf keeps it.
    EXPECT_EQ(FormatFixed6(-0.0000004), "-0.000000");
    EXPECT_EQ(FormatFixed6(0.1234567), "0.123457");
    EXPECT_EQ(FormatFixed6(42.0), "42.000000");
    // Rounded as printf rounds the value's exact binary form: a tie goes to the even
    // digit, and a value just below a half never rounds up.
    EXPECT_EQ(FormatFixed(0.125, 2), "0.12");
    // 2.675 has no exact binary form and is stored slightly below the half, so it goes down; 0.125
    // is exact, a true tie, and goes to the even digit 2.
    EXPECT_EQ(FormatFixed(2.675, 2), "2.67");
    EXPECT_EQ(FormatFixed6(0.0000005), "0.000000");
    // The second argument counts significant digits, as in printf's %g: an exponent of 10 is not
    // below 6, so the scientific form is used, and trailing zeros are dropped.
    EXPECT_EQ(FormatGeneral(1.5e10, 6), "1.5e+10");
    EXPECT_EQ(FormatGeneral(95.5, 6), "95.5");
}

struct LoadCase {
    const char* what;
    std::string source;
    int loaded;
    // Runs even where the load is expected to fail, so a row can also check what a failed load
    // left behind.
    std::function<void(const CJob&)> check;
};

TEST(JobSource, LoadsSectionsAsTheGrammarSays) {
    const std::string standards =
        "[Standards]\n"
        "std_id0=GUID-0\n"
        "std0=Light Blue\n"
        "num tol0=12\n"
        "std0tol0=l*a*b*,D65/10 extra,SPIN,1.0,1.5,2.0\n"
        "std0tol1=dsi,D65/10,SPIN,0.5\n"
        "std0tol2=DSI,D65/10,SPIN,0.5,0.25\n"
        "refl0=SPIN,0.1,0.2,0.3\n"
        "std_id1=GUID-1\n"
        "std1=Red\n"
        "num tol1=2\n"
        "std1tol0=DE94,D65/10,SPEX,1,2,3,4\n"
        "refl1=SPEX,0.5\n"
        "\n";
    const LoadCase cases[] = {
        {"header name, blanks to underscores, LF line ends",
         "[Header]\ncomment=My first job\nversion=7\njobid=J42\nbackbutton=true\nduallamp=True\n\n", 1,
         [](const CJob& j) {
             EXPECT_STREQ(j.Name(), "My_first_job");
             EXPECT_EQ(j.Header().Version(), 7);
             EXPECT_STREQ(j.Header().JobId(), "J42");
             // Slot 0 of the tag table holds the job ID behind a ":JBI:" prefix. The keys of [Tag]
             // are therefore shifted by one: tag0 is found in slot 1.
             EXPECT_STREQ(j.Tags().GetTagText(0), ":JBI:J42");
             EXPECT_EQ(j.Header().BackButton(), 1);
             EXPECT_EQ(j.Header().LampMode(), 0);  // "True" is not "true"
             // The header fills an object the job already has and adds no item, so the count stays
             // at the initial three.
             EXPECT_EQ(j.ItemCount(), 3);
         }},
        {"CR LF line ends, section lines in any case",
         "[HEADER]\r\ncomment=crlf\r\nbackbutton=True\r\n\r\n[measurement]\r\nprompt1=Hold\r\nskippable=1\r\n", 1,
         [](const CJob& j) {
             EXPECT_STREQ(j.Name(), "crlf");
             EXPECT_EQ(j.Header().BackButton(), 0);
             ASSERT_EQ(j.ItemCount(), 4);
             EXPECT_STREQ(Meas(j, 3).Text().prompts[0], "Hold");
             EXPECT_EQ(Meas(j, 3).Skippable(), 1);
         }},
        {"a section line with a trailing blank opens nothing; its keys are skipped",
         "[Measurement] \nprompt1=x\n\n[Prompt]\nprompt1=y\n", 1,
         [](const CJob& j) {
             // Three initial items plus the prompt. The blank line after the skipped key is what
             // lets [Prompt] be recognised again.
             ASSERT_EQ(j.ItemCount(), 4);
             EXPECT_EQ(j.ItemType(3), kSectionPrompt);
         }},
        {"a section line right under a key line ends that section and opens nothing",
         "[Prompt]\nprompt1=first\n[Measurement]\nprompt1=lost\n", 1,
         [](const CJob& j) {
             ASSERT_EQ(j.ItemCount(), 4);
             EXPECT_EQ(j.ItemType(3), kSectionPrompt);
             // Sections need a blank line between them. Here the [Measurement] line is used up as
             // the end of the prompt section, and its key then belongs to no section.
             EXPECT_EQ(j.HasItemOfType(kSectionMeasurement), 0);
         }},
        {"keys are not trimmed; values keep their '='",
         "[Prompt]\nprompt1 =lost\nprompt2=a=b\ncomment=c\n", 1,
         [](const CJob& j) {
             const auto& p = static_cast<const CItemPrompt&>(*j.Item(3));
             // The key was "prompt1 " with its blank, which matches no known key. The line is
             // split at the first '=', so the value of prompt2 keeps the second one.
             EXPECT_STREQ(p.Text().prompts[0], "");
             EXPECT_STREQ(p.Text().prompts[1], "a=b");
             EXPECT_STREQ(p.Comment(), "c");
         }},
        {"view and flow load nothing; no header leaves the name empty",
         "[View]\na=1\nb=2\n\n[Flow]\nc=3\n\n", 1,
         [](const CJob& j) {
             EXPECT_EQ(j.ItemCount(), 3);
             EXPECT_STREQ(j.Name(), "");
         }},
        {"last key line without a line end still loads", "[Tag]\ntag0=Batch", 1,
         [](const CJob& j) { EXPECT_STREQ(j.Tags().GetTagText(1), "Batch"); }},
        {"standards with names, ids, tolerances and reflectances", standards, 1,
         [](const CJob& j) {
             const CItemStds& s = j.Standards();
             ASSERT_EQ(s.GetCount(), 2);
             const SpectroReference& a = s.GetStandard(0);
             EXPECT_STREQ(a.id, "GUID-0");
             EXPECT_STREQ(a.name, "Light_Blue");
             // The count comes from "num tol0", not from the tolerance lines present: 12 is capped
             // at 10 although three lines follow. Standard 1 likewise reports 2 with a single
             // line.
             EXPECT_EQ(a.toleranceCount, 10);
             EXPECT_STREQ(a.tolerances[0].type, "L*A*B*");
             // The field ends at its first blank, so " extra" is lost; the type above is turned
             // into capitals.
             EXPECT_STREQ(a.tolerances[0].illumObs, "D65/10");
             EXPECT_STREQ(a.tolerances[0].geometry, "SPIN");
             // Three numbers are mirrored into the second half: 1.0, 1.5, 2.0 fill limits 0 to 2,
             // and their negatives start at limit 3. The DE94 tolerance of standard 1 gives four
             // numbers, and those stay as written.
             EXPECT_FLOAT_EQ(a.tolerances[0].limits[3], -1.0f);
             EXPECT_FLOAT_EQ(a.tolerances[0].limits[5], -2.0f);
             EXPECT_FLOAT_EQ(a.tolerances[1].limits[1], -0.5f);   // one number: symmetric
             EXPECT_FLOAT_EQ(a.tolerances[2].limits[1], 0.25f);   // two numbers: as written
             EXPECT_STREQ(a.angleNames[0], "SPIN");
             EXPECT_FLOAT_EQ(a.reflectances[0][2], 0.3f);
             EXPECT_EQ(a.AngleCount(), 1);
             const SpectroReference& b = s.GetStandard(1);
             EXPECT_EQ(b.toleranceCount, 2);
             EXPECT_STREQ(b.tolerances[0].type, "DE94");
             EXPECT_FLOAT_EQ(b.tolerances[0].limits[3], 4.0f);
             // The number after "refl" selects the angle slot: refl1 fills slot 1, not the first
             // free one.
             EXPECT_STREQ(b.angleNames[1], "SPEX");
             EXPECT_FLOAT_EQ(b.reflectances[1][0], 0.5f);
             EXPECT_EQ(s.FindStandardById("GUID-1"), 1);
             // IDs are compared with regard to case, unlike tag names.
             EXPECT_EQ(s.FindStandardById("guid-1"), -1);
         }},
        {"'TOL' in capitals is a name key; std_id 999 is accepted",
         "[Standards]\nstd_id999=last\nstd3TOL1=named\n", 1,
         [](const CJob& j) {
             EXPECT_STREQ(j.Standards().GetStandard(999).id, "last");
             EXPECT_STREQ(j.Standards().GetStandard(3).name, "named");
             // Only std_id keys raise the count. Standard 3 has a name but no ID, and index 999
             // does not stretch the count to 1000.
             EXPECT_EQ(j.Standards().GetCount(), 1);
         }},
        {"std_id 1000 fails the load", "[Standards]\nstd_id1000=x\n", 0,
         [](const CJob& j) { EXPECT_EQ(j.Standards().GetCount(), 0); }},
        {"tags and the measurement's own tag",
         "[Header]\njobid=J\n\n[Tag]\ntag0=Batch\ntag1=Shift\ntag198=Last\ntag199=Ignored\nTag2=Ignored\n\n"
         "[Measurement]\ncomment=SHIFT\ntags=Batch,,nope,Shift,Batch,Batch,Batch,Batch\nall stds=false\n\n"
         "[Measurement]\ncomment=New tag\n",
         1,
         [](const CJob& j) {
             const CItemTags& t = j.Tags();
             // With the shift by one, tag198 takes slot 199; tag199 would need slot 200 and is
             // skipped, as is "Tag2" for its capital letter.
             EXPECT_STREQ(t.GetTagText(199), "Last");
             EXPECT_EQ(t.FindTagIndex("Ignored"), -1);
             const CItemMeas& m = Meas(j, 3);
             // Place 0 belongs to the measurement's comment, which is looked up in the tag table
             // without regard to case; the names of the "tags" key start at place 1.
             EXPECT_EQ(m.TagSlot(0), 2);  // "SHIFT" reuses "Shift"
             EXPECT_EQ(m.TagSlot(1), 1);
             // The empty field and the unknown "nope" take no place, so "Shift", fourth in the
             // list, comes second. Repeated names are kept: places 3 to 5 hold "Batch" again.
             EXPECT_EQ(m.TagSlot(2), 2);
             EXPECT_EQ(m.TagSlot(5), 1);
             EXPECT_EQ(m.AllStandards(), 0);
             // Four tags were defined; the new comment lands at that count.
             EXPECT_EQ(Meas(j, 4).TagSlot(0), 4);
             // The four are the job ID, "Batch", "Shift" and "Last". The number of tags picks the
             // place, not the highest slot used, which is 199. A comment that matches no tag thus
             // changes the shared table, whereas an unknown name under "tags" does not.
             EXPECT_STREQ(t.GetTagText(4), "New tag");
         }},
        {"measurement keys and defaults",
         "[Standards]\nstd_id0=A\nstd_id1=B\n\n"
         "[Measurement]\nstds=B,A\nAVERAGE=3\nreadkey=true\nautosave=yes\ncolorspace=4\nillumobs=7\n"
         "image=C:\\pics\\step.bmp\nimagelayout=2\n\n[Measurement]\n",
         1,
         [](const CJob& j) {
             const CItemMeas& m = Meas(j, 3);
             EXPECT_EQ(m.StandardNumber(), 2);
             EXPECT_EQ(m.AllStandards(), 1);  // "stds" alone still compares with all
             // The source writes this key as AVERAGE, so measurement keys may come in capitals.
             EXPECT_EQ(m.Average(), 3);
             EXPECT_EQ(m.ReadKey(), 1);
             // "yes" does not count as true; "true" and "1" do.
             EXPECT_EQ(m.AutoSave(), 0);
             EXPECT_EQ(m.ColorSpace(), 4);
             EXPECT_EQ(m.IllumObs(), 7);
             // The name is what follows the last backslash; the path keeps the whole value.
             EXPECT_STREQ(m.Text().imageName, "step.bmp");
             EXPECT_STREQ(m.Text().imagePath, "C:\\pics\\step.bmp");
             EXPECT_EQ(m.Text().imageLayout, 2);
             const CItemMeas& d = Meas(j, 4);
             // -1 means the key was absent, which keeps it apart from a written 0.
             EXPECT_EQ(d.Average(), -1);
             EXPECT_EQ(d.ColorSpace(), -1);
             EXPECT_EQ(d.IllumObs(), -1);
             EXPECT_EQ(d.StandardNumber(), 0);
         }},
        {"loops, tag all and job prompt",
         "[Loop Begin]\nforever=0\ntimes=5\nendindex=4\n\n[Loop End]\nbeginindex=3\n\n"
         "[Tag All]\ntags=a,b,c,d,e,f,g,h\n\n[Job Prompt]\nprompt=Scan\nstd=Ref\nstd_id=4\n",
         1,
         [](const CJob& j) {
             // The three initial items plus one for each of the four sections, in source order.
             ASSERT_EQ(j.ItemCount(), 7);
             const auto& b = static_cast<const CItemLoopBegin&>(*j.Item(3));
             EXPECT_EQ(b.Forever(), 0);
             EXPECT_EQ(b.Times(), 5);
             EXPECT_EQ(b.EndIndex(), 4);
             EXPECT_EQ(static_cast<const CItemLoopEnd&>(*j.Item(4)).BeginIndex(), 3);
             const auto& t = static_cast<const CItemTagAll&>(*j.Item(5));
             EXPECT_STREQ(t.TagName(5), "f");
             const auto& p = static_cast<const CItemJobPrompt&>(*j.Item(6));
             EXPECT_STREQ(p.Prompt(), "Scan");
             EXPECT_STREQ(p.Standard(), "Ref");
             EXPECT_EQ(p.StandardNumber(), 4);
             EXPECT_EQ(p.ReadKey(), 0);
         }},
        {"an overlong line ends the load with what came before",
         "[Prompt]\nprompt1=kept\n\n" + Repeat('x', 1200) + "\n[Measurement]\n", 1,
         [](const CJob& j) { EXPECT_EQ(j.ItemCount(), 4); }},
        {"an overlong key line is still a key line, cut to 1023",
         "[Prompt]\nprompt1=" + Repeat('p', 2000) + "\nprompt2=never\n", 1,
         [](const CJob& j) {
             const auto& p = static_cast<const CItemPrompt&>(*j.Item(3));
             // Two limits apply in turn: the line is cut to 1023 characters, then the value to 42.
             // Loading stops after the overlong line, so prompt2 is not read.
             EXPECT_EQ(std::string(p.Text().prompts[0]), Repeat('p', 42));
             EXPECT_STREQ(p.Text().prompts[1], "");
         }},
        {"escapes are kept as written", "[Prompt]\nprompt1=Caf\\u00e9\n", 1,
         [](const CJob& j) {
             EXPECT_STREQ(static_cast<const CItemPrompt&>(*j.Item(3)).Text().prompts[0], "Caf\\u00e9");
         }},
    };
    JobFolder folder;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value no row expects, so a result that was not written fails the comparison.
        int loaded = -1;
        std::unique_ptr<CJob> job = LoadJobText(folder, c.source, &loaded);
        // Must stop the test here, since the next steps dereference the job.
        ASSERT_TRUE(job);
        EXPECT_EQ(loaded, c.loaded);
        c.check(*job);
    }
}

// The table holds 500 items and three are taken from the start, which leaves 497. The last section
// kept is number 496, at index 3 + 496 = 499. The surplus is dropped without failing the load, and
// once the table is full CreateJobItem returns null, so its callers must check.
TEST(JobSource, FullItemTableKeepsTheFirst497Sections) {
    std::string source;
    for (int i = 0; i < 600; ++i) source += "[Prompt]\nprompt1=p" + std::to_string(i) + "\n\n";
    JobFolder folder;
    int loaded = 0;
    std::unique_ptr<CJob> job = LoadJobText(folder, source, &loaded);
    ASSERT_TRUE(job);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(job->ItemCount(), 500);
    EXPECT_STREQ(static_cast<const CItemPrompt&>(*job->Item(499)).Text().prompts[0], "p496");
    EXPECT_EQ(job->CreateJobItem(kSectionPrompt), nullptr);
}

TEST(JobSource, MissingPathFailsAndAFolderLoadsEmpty) {
    JobFolder folder;
    std::unique_ptr<CJob> job = CJob::CreateJob();
    job->SetJobPaths(folder.Path() + "/absent.qjb");
    EXPECT_EQ(job->LoadJobSource(), 0);
    job->SetJobPaths(folder.Path());
    // A folder counts as an empty source and succeeds, while a path that does not exist gives 0.
    // The same job takes a second path after the failed load.
    EXPECT_EQ(job->LoadJobSource(), 1);
    EXPECT_EQ(job->ItemCount(), 3);
}

TEST(JobSource, JobPathsAreBoundedAndGiveTheTitle) {
    std::unique_ptr<CJob> job = CJob::CreateJob();
    job->SetJobPaths("C:\\jobs\\Paint.Line.qjb");
    // The title runs from the last backslash to the last dot, so inner dots stay. Without an
    // extension it is empty, not the bare file name.
    EXPECT_STREQ(job->Title(), "Paint.Line");
    job->SetJobPaths("C:\\jobs\\noextension");
    EXPECT_STREQ(job->Title(), "");
    job->SetJobPaths(Repeat('a', 400));
    EXPECT_EQ(std::string(job->SourcePath()).size(), 259u);
}

// Keys and indexes outside every table must leave the job intact.
TEST(JobSource, OutOfRangeKeysLoadWithoutDamage) {
    // std_id0 is the one valid standard, so that the bad keys around it have a real neighbour to
    // damage. The long fields probe each text limit, and the long reflectance line probes both
    // empty fields and too many values.
    const std::string source =
        "[Standards]\n"
        "std_id-1=neg\n"
        "std_id0=" + Repeat('i', 80) + "\n"
        "std-5=neg\nstd1000=big\nnum tol-1=3\nnum tol5000=3\nnum tol0=-4\n"
        "std0tol99=DE*,D65/10,SPIN,1\nstd0tol-1=DE*,D65/10,SPIN,1\nstd7000tol0=DE*,D65/10,SPIN,1\n"
        "std0tol0=" + Repeat('T', 40) + "," + Repeat('I', 40) + "," + Repeat('G', 40) + ",1,2,3,4,5,6,7,8\n"
        "std0tol1=,,,\n"
        "std0tol2=DE*,D65/10,SPIN,1,x,3\n"
        "refl=SPIN,1\nrefl-1=SPIN,1\nrefl20=SPIN,1\nrefl0=" + Repeat('A', 40) + ",1" + std::string(40 * 2, ',') +
        ",0.5" + [] { std::string s; for (int i = 0; i < 60; ++i) s += ",0.7"; return s; }() + "\n"
        "\n[Tag]\ntag-1=neg\ntag99999999999=big\n\n"
        "[Header]\njobid=" + Repeat('j', 60) + "\n\n"
        "[Measurement]\nimage=" + Repeat('d', 300) + "\\" + Repeat('n', 60) + "\n\n"
        "[Job Prompt]\nstd=" + Repeat('s', 80) + "\n";
    JobFolder folder;
    int loaded = 0;
    std::unique_ptr<CJob> job = LoadJobText(folder, source, &loaded);
    ASSERT_TRUE(job);
    // Bad indexes are skipped and the load still succeeds: std1000 is harmless here, whereas
    // std_id1000 fails a load.
    EXPECT_EQ(loaded, 1);
    const CItemStds& s = job->Standards();
    EXPECT_EQ(s.GetCount(), 1);
    const SpectroReference& r = s.GetStandard(0);
    EXPECT_EQ(std::string(r.id), Repeat('i', 42));
    // "num tol0=-4" is raised to 0. The tolerance lines of this standard are stored all the same,
    // as the checks below show.
    EXPECT_EQ(r.toleranceCount, 0);
    EXPECT_EQ(std::string(r.tolerances[0].type), Repeat('T', 19));
    EXPECT_EQ(std::string(r.tolerances[0].geometry), Repeat('G', 19));
    // An overlong illuminant field is emptied, while type and geometry are cut to 19 characters.
    EXPECT_STREQ(r.tolerances[0].illumObs, "");
    EXPECT_FLOAT_EQ(r.tolerances[0].limits[5], 6.0f);
    EXPECT_STREQ(r.tolerances[1].type, "");
    EXPECT_FLOAT_EQ(r.tolerances[2].limits[0], 1.0f);
    // "x" reads as 0 but still counts as a number. With three numbers given, limit 1 is the
    // written second value, not the mirrored -1 a lone number would produce.
    EXPECT_FLOAT_EQ(r.tolerances[2].limits[1], 0.0f);
    EXPECT_EQ(std::string(r.angleNames[0]), Repeat('A', 19));
    // Empty fields take no position: after the first value 1, the run of commas is skipped and 0.5
    // becomes value 1.
    EXPECT_FLOAT_EQ(r.reflectances[0][1], 0.5f);
    EXPECT_FLOAT_EQ(r.reflectances[0][30], 0.7f);
    // The line offers 62 values for angle 0; nothing of them may spill into the next angle.
    EXPECT_STREQ(r.angleNames[1], "");
    EXPECT_EQ(std::string(job->Header().JobId()), Repeat('j', 43));
    // The prefix counts towards the tag's 42 characters: 5 + 37. The header itself keeps 43 of the
    // 60.
    EXPECT_EQ(std::string(job->Tags().GetTagText(0)), ":JBI:" + Repeat('j', 37));
    const CItemMeas& m = Meas(*job, 3);
    EXPECT_EQ(std::string(m.Text().imagePath), Repeat('d', 259));
    // The name is taken from the full value before the path is cut. Taken from the stored 259
    // characters, which hold no backslash, it would consist of "d".
    EXPECT_EQ(std::string(m.Text().imageName), Repeat('n', 31));
    EXPECT_EQ(std::string(static_cast<const CItemJobPrompt&>(*job->Item(4)).Standard()), Repeat('s', 42));
}

}  // namespace
