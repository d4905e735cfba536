// Read-back of stored samples from the simulated instrument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/log.h"
#include "sim_instrument_fixture.h"

namespace {

// Joins count numbers with single blanks, each one higher than the last. Values(31, 10.0) runs
// from "10.000000" to "40.000000", so the reading at index i is base + i and a test can work out
// any expected value.
std::string Values(int count, double base) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(base + i);
    return text;
}

class SamplesTest : public SimInstrumentTest {
protected:
    void SetUp() override {
        SimInstrumentTest::SetUp();
        sim_.Modify([](sim::InstrumentState& s) {
            // Samples refer to this standard by the number 1. The number 0 stands for no standard,
            // so the list counts from one.
            s.stored.standards.push_back(sim::StoredStandard{"Blue", "GUID-BLUE", {}, {}});
        });
    }
    void AddSample(sim::StoredSample sample) {
        sim_.Modify([&sample](sim::InstrumentState& s) { s.stored.samples.push_back(sample); });
    }
    static sim::StoredSample Sample(const std::string& time, int standard, const std::string& tags) {
        sim::StoredSample s;
        s.timeStamp = time;
        // The second set has 33 values, 50 to 82, two more than the 31 of the first. This lets a
        // test see what happens to the surplus.
        s.refl = {{"SPIN", Values(31, 10.0)}, {"SPEX", Values(33, 50.0)}};
        s.standard = standard;
        s.jobTags = tags;
        return s;
    }
    // Copies the six numbers (year, month, day, hour, minute, second) out of the driver's array,
    // so a later selection cannot change a result already taken.
    std::vector<int> DateTime() {
        const int* p = g_instrument.GetSampleDateTime();
        return std::vector<int>(p, p + 6);
    }
};

TEST_F(SamplesTest, ReadsEveryFieldOfASample) {
    // The stamp is month/day/year with a two-digit year, and 19 must come back as 2019. The text
    // has eight tags, of which six are kept, so index 5 is "D" and "E" and "F" are dropped.
    AddSample(Sample("12:34:56 12/31/19", 1, "Batch Shift A B C D E F"));
    AddSample(Sample("01:02:03 02/03/2024", 0, "One"));
    AddSample(Sample("noon today", 1, ""));
    EXPECT_EQ(g_instrument.GetSampleCount(), 3);

    ASSERT_EQ(g_instrument.SetCurrentSample(1), 1) << LastErrorText();
    EXPECT_EQ(DateTime(), (std::vector<int>{2019, 12, 31, 12, 34, 56}));
    EXPECT_STREQ(g_instrument.GetSampleReference(), "GUID-BLUE");
    EXPECT_STREQ(g_instrument.GetSampleStandardName(), "Blue");
    EXPECT_EQ(g_instrument.GetSampleTagCount(), 6);
    EXPECT_STREQ(g_instrument.GetSampleTag(0), "Batch");
    EXPECT_STREQ(g_instrument.GetSampleTag(5), "D");
    EXPECT_STREQ(g_instrument.GetSampleTag(6), "");
    EXPECT_STREQ(g_instrument.GetSampleTag(-1), "");
    EXPECT_FLOAT_EQ(g_instrument.GetSampleData(0, 30), 40.0f);
    EXPECT_FLOAT_EQ(g_instrument.GetSampleData(1, 0), 50.0f);
    // The simulator holds 81 here (50 + 31), but readings past index 30 are not kept and read as
    // 0. A set number out of range gives -1 instead.
    EXPECT_FLOAT_EQ(g_instrument.GetSampleData(1, 31), 0.0f);
    EXPECT_FLOAT_EQ(g_instrument.GetSampleData(0, 45), 0.0f);
    EXPECT_FLOAT_EQ(g_instrument.GetSampleData(2, 0), -1.0f);
    EXPECT_FLOAT_EQ(g_instrument.GetSampleData(-1, 0), -1.0f);
    EXPECT_STREQ(g_instrument.GetSampleGroup(), "");
    EXPECT_STREQ(g_instrument.GetSampleAttributes(), "");

    // Standard 0: neither standard command is sent.
    ClearSent();
    ASSERT_EQ(g_instrument.SetCurrentSample(2), 1);
    EXPECT_EQ(DateTime(), (std::vector<int>{2024, 2, 3, 1, 2, 3}));
    EXPECT_STREQ(g_instrument.GetSampleReference(), "");
    // rfind with position 0 matches only at the start of the command.
    for (const std::string& c : Sent()) EXPECT_EQ(c.rfind("Standard", 0), std::string::npos) << c;

    // A time stamp out of pattern is no error: the time stays 0.
    ASSERT_EQ(g_instrument.SetCurrentSample(3), 1);
    EXPECT_EQ(DateTime(), (std::vector<int>(6, 0)));
    EXPECT_EQ(g_instrument.GetSampleTagCount(), 0);

    // Index 0 is refused and the record kept.
    EXPECT_EQ(g_instrument.SetCurrentSample(0), 0);
    EXPECT_STREQ(g_instrument.GetSampleReference(), "GUID-BLUE");
    // Three samples are stored and numbering starts at one, so 4 is the first number past the end.
    EXPECT_EQ(g_instrument.SetCurrentSample(4), 0);
}

TEST_F(SamplesTest, ShortReflectancesFailAndMissingTagsSucceed) {
    sim::StoredSample shortRefl = Sample("12:00:00 01/01/20", 1, "x");
    // Thirty values are one short of the 31 needed, and the error text reports how many arrived.
    shortRefl.refl["SPEX"] = Values(30, 1.0);
    AddSample(shortRefl);
    EXPECT_EQ(g_instrument.SetCurrentSample(1), 0);
    EXPECT_EQ(LastErrorCode(), err::kSampleDataShort);
    EXPECT_STREQ(LastErrorText(), "ReadSampleData: Insufficient spectral data - Angle=SPEX, Last WL=30");

    sim::StoredSample outside = Sample("12:00:00 01/01/20", 1, "x");
    // Status 200 on the tags leaves the selection successful with no tags, yet the code stays in
    // the last error. Status 0x2 below makes the whole selection fail.
    outside.jobTagsStatus = 200;
    AddSample(outside);
    EXPECT_EQ(g_instrument.SetCurrentSample(2), 1);
    EXPECT_EQ(g_instrument.GetSampleTagCount(), 0);
    EXPECT_EQ(LastErrorCode(), 200);

    outside.jobTagsStatus = 0x2;
    AddSample(outside);
    EXPECT_EQ(g_instrument.SetCurrentSample(3), 0);
}

// The next test's SetUp loads the model profile again.
TEST_F(SamplesTest, OneAngleModelsReadOnlyTheFirstSet) {
    g_modelProfile.angleCount = 1;
    // The single tag is 64 characters long and is cut to 44 when read back.
    AddSample(Sample("12:00:00 01/01/20", 1, "Long" + std::string(60, 'g')));
    ClearSent();
    ASSERT_EQ(g_instrument.SetCurrentSample(1), 1);
    int refl = 0;
    for (const std::string& c : Sent()) refl += c.rfind("Sample Get Refl", 0) == 0;
    EXPECT_EQ(refl, 1);
    // The simulator still stores SPEX values, but with one angle set 1 is out of range.
    EXPECT_FLOAT_EQ(g_instrument.GetSampleData(1, 0), -1.0f);
    EXPECT_EQ(std::string(g_instrument.GetSampleTag(0)).size(), 44u);
}

}  // namespace
