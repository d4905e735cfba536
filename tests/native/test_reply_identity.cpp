// What identification reads out of the instrument's answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "control/identity_text.h"

namespace {

TEST(ReplyIdentity, VersionReplyFields) {
    VersionFields f;
    // The model is the word after "Vo4d" and the firmware the word after "FW". "2.10.345" is used
    // three ways: 2.10 as the float version, 345 as the build and the whole word as the text.
    ParseVersionReply("version 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345", f);
    EXPECT_EQ(f.model, "Zu47VE+ZUZ");
    EXPECT_FLOAT_EQ(f.version, 2.10f);
    EXPECT_EQ(f.build, 345);
    EXPECT_EQ(f.versionText, "2.10.345");
}

TEST(ReplyIdentity, VersionFieldsThatDoNotReadKeepTheirValues) {
    struct Case {
        const char* reply;
        const char* model;
        float version;
        int build;
        const char* text;
    } cases[] = {
        {"version 0x0 Vo4d", "old", 1.5f, 7, "1.5.7"},
        {"version 0x0 Vo4d NEW FW", "NEW", 1.5f, 7, "1.5.7"},
        {"version 0x0 Vo4d NEW FW 3.2", "NEW", 3.2f, 7, "3.2"},
        {"version 0x0 Vo4d NEW FW beta", "NEW", 1.5f, 7, "beta"},
    };
    for (const Case& c : cases) {
        // Fresh fields for each case show which ones the reply left alone. The text is replaced as
        // soon as a word follows "FW", even "beta", while version and build change only if their
        // part reads as a number: "3.2" has no third part, so build stays 7.
        VersionFields f{"old", 1.5f, 7, "1.5.7"};
        ParseVersionReply(c.reply, f);
        EXPECT_EQ(f.model, c.model) << c.reply;
        EXPECT_FLOAT_EQ(f.version, c.version) << c.reply;
        EXPECT_EQ(f.build, c.build) << c.reply;
        EXPECT_EQ(f.versionText, c.text) << c.reply;
    }
}

// The limits are 127 characters for the model and 99 for the version text; longer words lose their
// end, and the reading still finds "FW" after the long model.
TEST(ReplyIdentity, OverlongWordsAreCutNotSpilled) {
    VersionFields f;
    ParseVersionReply("version 0x0 Vo4d " + std::string(200, 'M') + " FW " + std::string(150, '9'), f);
    EXPECT_EQ(f.model, std::string(127, 'M'));
    EXPECT_EQ(f.versionText, std::string(99, '9'));
}

// ModelSuffix gives the second non-empty part between underscores, so "_A_B" and "A__B" both give
// "B", and "NA" if there is none. BuildTransformList starts with "OFF" and leaves out words that
// begin with "Transform"; "Transfor" is too short for that and stays.
TEST(ReplyIdentity, ApertureSuffixAndTransforms) {
    EXPECT_EQ(CapitalizeWord("MEDIUM"), "Medium");
    EXPECT_EQ(CapitalizeWord("small"), "Small");
    EXPECT_EQ(CapitalizeWord(""), "");
    EXPECT_EQ(ModelSuffix("Zu47VE+ZUZ_PRO_X"), "PRO");
    EXPECT_EQ(ModelSuffix("A__B"), "B");
    EXPECT_EQ(ModelSuffix("_A_B"), "B");
    EXPECT_EQ(ModelSuffix("Zu47VE+ZUZ"), "NA");
    EXPECT_EQ(ModelSuffix("Zu47VE+ZUZ_"), "NA");
    EXPECT_EQ(BuildTransformList("TransformA X1 Y2"), "OFF;X1;Y2");
    EXPECT_EQ(BuildTransformList(""), "OFF");
    EXPECT_EQ(BuildTransformList("Transfor X  Transforms"), "OFF;Transfor;X");
}

class ProfilingDates : public ::testing::Test {
protected:
    void SetUp() override {
        // In a POSIX zone string the sign counts westward: UTC+5 is five hours behind UTC. Fixing
        // the zone makes the expected UTC text the same on any host.
        setenv("TZ", "UTC+5", 1);
        // Makes the C library read TZ again after the change.
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
    // Local time of a day in 2024.
    static std::time_t Local(int month, int day, int hour) {
        std::tm t = {};
        // tm_year counts from 1900, so 124 is 2024; tm_mon counts from 0.
        t.tm_year = 124;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        // A negative value leaves it to mktime to work out whether daylight saving applies.
        t.tm_isdst = -1;
        return std::mktime(&t);
    }
};

TEST_F(ProfilingDates, LocalMidnightWrittenInUtc) {
    std::time_t moment = 0;
    ASSERT_TRUE(ReadProfilingDate("EXPIRATIONDATE 03/15/24", moment));
    EXPECT_EQ(moment, Local(3, 15, 0));
    // Midnight local time is 05:00 in UTC, because the zone lies five hours behind.
    EXPECT_EQ(FormatUtcTimestamp(moment), "2024-03-15T05:00:00.0Z");
}

TEST_F(ProfilingDates, AnswersThatAreNoDate) {
    // The date has to be the second word, so "03/15/24" alone fails. Days are checked against
    // their month, which mktime alone would not do: it would turn 02/30 into 1 March.
    const char* answers[] = {"", "<00>", "03/15/24", "X 3/15", "X 13/01/24", "X 00/10/24",
                             "X 02/30/24", "X 04/31/24", "X 01/32/24", "X 1/1/100"};
    for (const char* answer : answers) {
        std::time_t moment = 12345;
        EXPECT_FALSE(ReadProfilingDate(answer, moment)) << answer;
        // A failed read leaves the caller's time as it was.
        EXPECT_EQ(moment, 12345) << answer;
    }
    std::time_t leap = 0;
    EXPECT_TRUE(ReadProfilingDate("X 02/29/24", leap));
}

TEST_F(ProfilingDates, WholeDaysUpToMidnightDecideTheStatus) {
    // Noon on 10 March: midnight at the start of 10 or 11 March is 0 whole days away.
    const std::time_t now = Local(3, 10, 12);
    struct Case {
        const char* expiration;
        const char* status;
    } cases[] = {
        {"E 03/01/24", "Expired"},      {"E 03/10/24", "Expired"},      {"E 03/11/24", "Expired"},
        {"E 03/12/24", "Expires Soon"}, {"E 03/18/24", "Expires Soon"}, {"E 03/19/24", "OK"},
        {"E 12/31/30", "OK"},
    };
    for (const Case& c : cases) {
        std::time_t moment = 0;
        ASSERT_TRUE(ReadProfilingDate(c.expiration, moment)) << c.expiration;
        // Whole days are cut toward zero. From noon on 10 March, 12 March is 1.5 days away and
        // counts as 1, 18 March is 7.5 and counts as 7, both "Expires Soon"; 19 March is 8.5,
        // counts as 8 and is "OK". 0 or less is "Expired".
        EXPECT_EQ(ProfilingStatusFor(moment, now), c.status) << c.expiration;
    }
}

}  // namespace
