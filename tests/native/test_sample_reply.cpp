// The time stamp of a stored sample in the forms the instrument writes it.
#include <gtest/gtest.h>

#include "control/sample_reply.h"

namespace {

// The reply gives time, then month/day/year; the stamp is ordered year, month, day, hour, minute,
// second. A year below 1000 has 2000 added, so 999 becomes 2999, while 2019 is taken as written.
TEST(SampleReply, TimeStampForms) {
    struct Case {
        const char* reply;
        bool parsed;
        int stamp[6];
    } cases[] = {
        {"Sample 0x0 12:34:56 12/31/19", true, {2019, 12, 31, 12, 34, 56}},
        {"Sample 0x0 12:34:56 12/31/2019", true, {2019, 12, 31, 12, 34, 56}},
        {"Sample 0x0 1:02:03 7/8/999", true, {2999, 7, 8, 1, 2, 3}},
        {"Sample 0x0   08:00:00    01/02/24 extra", true, {2024, 1, 2, 8, 0, 0}},
        {"Sample 0x0 12:34 12/31/19", false, {}},
        {"Sample 0x0 12-34-56 12/31/19", false, {}},
        {"Sample 0x0 12:34:56 12/31", false, {}},
        {"Sample 0x0", false, {}},
    };
    for (const Case& c : cases) {
        // No case expects -1, so it shows that a refused reply writes nothing, not even a time
        // that read well before the date failed.
        int stamp[6] = {-1, -1, -1, -1, -1, -1};
        EXPECT_EQ(ParseSampleTimeStamp(c.reply, stamp), c.parsed) << c.reply;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(stamp[i], c.parsed ? c.stamp[i] : -1) << c.reply << " " << i;
    }
}

}  // namespace
