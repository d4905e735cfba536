/*
 * Runs the simulated instrument's calibration steps, set up through state values: cal.start is the
 * status a step begins with, cal.polls how many "Done?" polls repeat it, and cal.done the status
 * it ends with. A start of 7 or 158 leaves the step pending; with 0 or 139 nothing stays open to
 * poll.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/core/instrument.h"

using sim::Instrument;

namespace {

void Set(Instrument& instrument, const char* key, const char* value) {
    std::string error;
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(instrument.SetValue(key, value, error)) << error;
}

}  // namespace

TEST(SimCalibration, StepsEndAtOnceAndCalibrateTogether) {
    Instrument instrument;
    Set(instrument, "calibrated", "0");
    EXPECT_EQ(instrument.Respond("CalWhite"), "CalWhite 0x0");
    // White alone does not shorten the list: both words stay until the black step has run too.
    EXPECT_EQ(instrument.Respond("CalStatus Get"), "CalStatus 0x8E WHITE BLACK");
    EXPECT_EQ(instrument.Respond("CalBlack Run"), "CalBlack 0x0");
    EXPECT_EQ(instrument.Respond("CalStatus Get"), "CalStatus 0x0 OK");
    EXPECT_EQ(instrument.GetValue("cal.stepcount"), "2");
}

TEST(SimCalibration, APendingStepEndsAfterItsPolls) {
    Instrument instrument;
    Set(instrument, "cal.start", "7");
    Set(instrument, "cal.polls", "2");
    EXPECT_EQ(instrument.Respond("CalWhite"), "CalWhite 0x7");
    EXPECT_EQ(instrument.GetValue("cal.pending"), "white");
    EXPECT_EQ(instrument.Respond("CalWhite Done?"), "CalWhite 0x7");
    EXPECT_EQ(instrument.Respond("CalWhite Done?"), "CalWhite 0x7");
    // With cal.polls at 2, two polls repeat the start status and the third ends the step.
    EXPECT_EQ(instrument.Respond("CalWhite Done?"), "CalWhite 0x0");
    EXPECT_EQ(instrument.GetValue("cal.pending"), "");
}

TEST(SimCalibration, EndingAndRefusingStatuses) {
    Instrument instrument;
    Set(instrument, "cal.start", "7");
    // State values are decimal and replies hexadecimal: 140 comes back as 0x8C, 139 as 0x8B.
    Set(instrument, "cal.done", "140");
    EXPECT_EQ(instrument.Respond("CalWhite"), "CalWhite 0x7");
    EXPECT_EQ(instrument.Respond("CalWhite Done?"), "CalWhite 0x8C");

    Set(instrument, "cal.start", "139");
    EXPECT_EQ(instrument.Respond("CalBlack Run"), "CalBlack 0x8B");
    // A refused step leaves nothing pending.
    EXPECT_EQ(instrument.GetValue("cal.pending"), "");
}

TEST(SimCalibration, UvRunsWhileAnswering158) {
    Instrument instrument;
    // 158 is 0x9E. Unlike 139 it starts the step, and polls repeat it until the step ends.
    Set(instrument, "cal.start", "158");
    Set(instrument, "cal.polls", "1");
    EXPECT_EQ(instrument.Respond("CalUV Run"), "CalUV 0x9E");
    EXPECT_EQ(instrument.Respond("CalUV Done?"), "CalUV 0x9E");
    EXPECT_EQ(instrument.Respond("CalUV Done?"), "CalUV 0x0");
    EXPECT_EQ(instrument.Respond("CalUV Get uvinc result"), "CalUV 0x0 0.00");
}
