/*
 * Drives the simulated instrument through its busy answers. When a rule's pattern matches a
 * command, the reply is status 0x5 with the rule's wait and total times, although the command has
 * already run. The caller then polls with the command's first word and "DONE?" until the rule's
 * polls are used up or its time has passed, and gets the command's real status. After that the
 * same poll has its ordinary meaning again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "sim/core/instrument.h"

using sim::BusyRule;
using sim::Instrument;

namespace {

// An instrument on a clock the test moves by hand.
struct BusyFixture : ::testing::Test {
    BusyFixture() {
        // The clock reads the member at each call, so a test moves time on by assigning to now.
        instrument.SetClock([this] { return now; });
    }
    BusyRule Rule(const char* pattern, int polls, int durationMs = 0) {
        BusyRule rule;
        rule.pattern = pattern;
        rule.waitMs = 400;
        rule.totalMs = 3000;
        rule.polls = polls;
        rule.durationMs = durationMs;
        return rule;
    }
    // Declared before the instrument whose clock reads it, so it is set up first and outlives the
    // instrument.
    std::int64_t now = 0;
    Instrument instrument;
};

}  // namespace

TEST_F(BusyFixture, AnswersBusyForTheConfiguredPollsThenTheRealReply) {
    instrument.AddBusy(Rule("Meas", 2));
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x5 400 3000");
    EXPECT_EQ(instrument.State().measurement.taken, 1);  // the command ran at once
    EXPECT_EQ(instrument.Respond("Meas DONE?"), "Meas 0x5 400 3000");
    // Polls are matched in any case of letters, and the reply echoes the word as it was sent. This
    // is the second and last busy poll; the next one gets the result.
    EXPECT_EQ(instrument.Respond("meas done?"), "meas 0x5 400 3000");
    EXPECT_EQ(instrument.Respond("Meas DONE?"), "Meas 0x0");
    // Done: the same words are the trigger poll again.
    EXPECT_EQ(instrument.Respond("meas done?"), "meas 0x7");
}

TEST_F(BusyFixture, StaysBusyUntilItsTimeHasPassed) {
    // With 0 polls only the time counts: the answer is still busy at 999 ms and final at 1000. The
    // pattern covers a longer command, but the poll uses just its first word.
    instrument.AddBusy(Rule("GUI Set *", 0, 1000));
    EXPECT_EQ(instrument.Respond("GUI Set JOBS"), "GUI 0x5 400 3000");
    now = 999;
    EXPECT_EQ(instrument.Respond("GUI DONE?"), "GUI 0x5 400 3000");
    now = 1000;
    EXPECT_EQ(instrument.Respond("GUI DONE?"), "GUI 0x0");
}

TEST_F(BusyFixture, FinalReplyKeepsTheCommandsStatus) {
    instrument.AddBusy(Rule("Param *", 0));
    EXPECT_EQ(instrument.Respond("Param Get Nothing"), "Param 0x5 400 3000");
    // With no polls and no duration only the command itself is answered busy. The first poll
    // brings the status the command ended with, here 0x2.
    EXPECT_EQ(instrument.Respond("Param DONE?"), "Param 0x2");
}

TEST_F(BusyFixture, RuleWithTimesIsSpent) {
    BusyRule rule = Rule("Meas", 0);
    // The first Meas uses up the rule, so the second is answered directly.
    rule.times = 1;
    instrument.AddBusy(rule);
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x5 400 3000");
    EXPECT_EQ(instrument.Respond("Meas DONE?"), "Meas 0x0");
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x0");
}

TEST_F(BusyFixture, PollForAnotherWordIsNotTheBusyCommandsPoll) {
    instrument.AddBusy(Rule("Meas", 1));
    instrument.Respond("Meas");
    // Gets its own answer and does not use up the one busy poll of Meas, which follows.
    EXPECT_EQ(instrument.Respond("GUI DONE?"), "GUI 0x1");
    EXPECT_EQ(instrument.Respond("Meas DONE?"), "Meas 0x5 400 3000");
    // Also ends the busy state that is under way, so the next poll is the trigger poll.
    instrument.ClearFaults();
    EXPECT_EQ(instrument.Respond("Meas DONE?"), "Meas 0x7");
}

TEST_F(BusyFixture, HandlerCanAnswerBusyItself) {
    instrument.Register("CalWhite", [](sim::CommandContext& c) {
        BusyRule rule;
        rule.waitMs = 250;
        rule.totalMs = 5000;
        rule.polls = 1;
        // Setting busy in the context works like a matching rule: the returned Ok is held back and
        // becomes the answer to the final poll.
        c.busy = rule;
        return sim::Reply::Ok();
    });
    EXPECT_EQ(instrument.Respond("CalWhite"), "CalWhite 0x5 250 5000");
    EXPECT_EQ(instrument.Respond("CalWhite DONE?"), "CalWhite 0x5 250 5000");
    EXPECT_EQ(instrument.Respond("CalWhite Done?"), "CalWhite 0x0");
}
