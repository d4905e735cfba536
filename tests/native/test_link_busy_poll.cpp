/*
 * Checks how an instrument's replies are read while a command is still running, and how the
 * polling that follows is timed. A busy reply yields a word, a status and two times; those times,
 * together with the constants of the link, set up a PollSchedule, which is then advanced once
 * after each poll. Later replies need only a word and a status. A separate check decides whether a
 * reply belongs to the command sent, so that a late answer to another command is not taken for it.
 */
#include "link/busy_poll.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReplyCase {
    std::string reply;
    bool reads;
    std::string word;
    unsigned status;
    int wait;
    int total;
};

TEST(BusyReply, ReadsAsTheFourFieldFormat) {
    const std::string longWord(200, 'W');
    // The prefix must be a lower-case "0x", and the hex number after it may bring its own: "0x0x5"
    // is 5, but "0x0x" has no digits left and fails. A minus sign wraps in 32 bits, so -5 gives
    // 0xFFFFFFFB. The 200-letter word shows that words are not cut.
    const ReplyCase cases[] = {
        {"Meas 0x5 400 3000", true, "Meas", 5, 400, 3000},
        {"Meas 0x05 400 3000 extra", true, "Meas", 5, 400, 3000},
        {"  CalWhite  0x5  -10  20", true, "CalWhite", 5, -10, 20},
        {longWord + " 0x5 1 2", true, longWord, 5, 1, 2},
        {"Meas 0x5 99999999999 3000", true, "Meas", 5, 2147483647, 3000},
        {"Meas 0x0 0 0", true, "Meas", 0, 0, 0},
        {"Meas 5 400 3000", false, "", 0, 0, 0},
        {"Meas 0X5 400 3000", false, "", 0, 0, 0},
        {"Meas 0x5 400", false, "", 0, 0, 0},
        {"Meas 0xg 400 3000", false, "", 0, 0, 0},
        {"", false, "", 0, 0, 0},
        // The status in 32 bits, as in the Windows build: beyond them it reads as
        // 0xFFFFFFFF, never as its low bits.
        {"Meas 0x100000005 400 3000", true, "Meas", 0xFFFFFFFF, 400, 3000},
        {"Meas 0x-5 400 3000", true, "Meas", 0xFFFFFFFB, 400, 3000},
        {"Meas 0x0x5 400 3000", true, "Meas", 5, 400, 3000},
        {"Meas 0x0x 400 3000", false, "", 0, 0, 0},
    };
    for (const ReplyCase& c : cases) {
        BusyReply r;
        ASSERT_EQ(ReadBusyReply(c.reply, r), c.reads) << c.reply;
        // After a failed read the fields are not compared, so the values in those rows are only
        // fillers.
        if (!c.reads) continue;
        EXPECT_EQ(r.word, c.word);
        EXPECT_EQ(r.status, c.status) << c.reply;
        EXPECT_EQ(r.waitMs, c.wait) << c.reply;
        EXPECT_EQ(r.totalMs, c.total) << c.reply;
    }
}

TEST(BusyReply, PollStatus) {
    unsigned status = 5;
    EXPECT_TRUE(ReadPollStatus("Meas 0x0", status));
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(ReadPollStatus("Meas 0x84 more", status));
    EXPECT_EQ(status, 0x84u);
    // Set to a known value because a failed read must leave the caller's status as it was.
    status = 5;
    EXPECT_FALSE(ReadPollStatus("Meas", status));
    EXPECT_FALSE(ReadPollStatus("Meas 0", status));
    EXPECT_EQ(status, 5u);
    // As the Windows build reads them.
    EXPECT_FALSE(ReadPollStatus("Meas 0x0x", status));
    EXPECT_FALSE(ReadPollStatus("Meas 0x0xg", status));
    EXPECT_EQ(status, 5u);
    EXPECT_TRUE(ReadPollStatus("Meas 0x100000005", status));
    EXPECT_EQ(status, 0xFFFFFFFFu);
}

TEST(BusyReply, NthWord) {
    // Words are counted from 1, a run of blanks separates only once, and a missing word gives an
    // empty string.
    EXPECT_EQ(NthWord("Version 0x0 X 1234  5", 4), "1234");
    EXPECT_EQ(NthWord("Version 0x0 X", 4), "");
    EXPECT_EQ(NthWord("", 1), "");
}

TEST(ReplyEcho, AnswersOnlyTheCommandWhoseFirstWordItEchoes) {
    const struct {
        const char* command;
        // A std::string because one reply contains a zero byte; its length of 12 is given, as a
        // plain literal would end there.
        std::string reply;
        bool answers;
    } cases[] = {
        {"version", "version 0x0 Zu47VE+ZUZ 1.2.3", true},
        {"meas done?", "MEAS 0x7", true},
        {"SerialNum Get Inst", "serialnum 0x0 1234567", true},
        {"Meas DONE?", "Meas 0x5 100 3000", true},
        {"  Param Set X 1", "Param 0x0", true},
        {"Param Set Blob|\x01 \x02", std::string("Param 0x0|\x00\x7F", 12), true},
        {"Data|bytes", "Data 0x0", true},
        // A late or doubled reply of another command.
        {"version", "SerialNum 0x0 1234567", false},
        {"meas done?", "Meas_Get 0x0", false},
        {"meas done?", "meass 0x0", false},
        {"Meas DONE?", "version 0x0 X", false},
        {"version", "", false},
        {"version", "   ", false},
        {"version", "|File 0x0", false},
        {"|0A0B", "x 0x0", true},
        {"", "version 0x0", true},
    };
    // First words are compared whole and without regard to case, and end at a blank or a '|'. So
    // "meass" does not answer "meas". A command without a first word accepts any reply.
    for (const auto& c : cases) EXPECT_EQ(ReplyAnswersCommand(c.command, c.reply), c.answers) << c.command << " / " << c.reply;
}

// In order: the wait before each later poll, the least timeout in milliseconds, and whether the
// remaining time shrinks by the wait slept instead of the measured exchange.
const PollConstants kBluetooth{100, 3000, false};
const PollConstants kWinUsb{100, 5000, true};
const PollConstants kKernelUsb{250, 3000, false};

struct ScheduleCase {
    const char* name;
    PollConstants constants;
    int wait, total;
    unsigned firstWait, firstTimeout;
    long long measured;  // each poll's exchange time
    unsigned laterWait, secondTimeout, thirdTimeout;
};

TEST(PollSchedule, EachLinksConstants) {
    const ScheduleCase cases[] = {
        {"bluetooth, short total", kBluetooth, 400, 3000, 400, 2600, 50, 100, 3000, 3000},
        {"winusb, short total", kWinUsb, 400, 3000, 400, 2600, 50, 100, 5000, 5000},
        {"kernel usb, short total", kKernelUsb, 400, 3000, 400, 2600, 50, 250, 3000, 3000},
        {"bluetooth, long total", kBluetooth, 400, 20000, 400, 19600, 1000, 100, 18600, 17600},
        {"winusb shrinks by the wait slept", kWinUsb, 400, 20000, 400, 19600, 1000, 100, 19200, 19100},
        {"kernel usb, long total", kKernelUsb, 400, 20000, 400, 19600, 1000, 250, 18600, 17600},
        {"negative wait sleeps nothing", kBluetooth, -1, 3000, 0, 3000, 10, 100, 3000, 3000},
        {"total equal to wait", kKernelUsb, 400, 400, 400, 3000, 10, 250, 3000, 3000},
        {"total below wait", kWinUsb, 400, 100, 400, 5000, 10, 100, 5000, 5000},
        {"negative total", kBluetooth, 0, -5000, 0, 3000, 10, 100, 3000, 3000},
    };
    for (const ScheduleCase& c : cases) {
        // First timeout is total minus wait, 3000 - 400 = 2600, and may lie below the minimum; the
        // minimum replaces it only when nothing remains. Later timeouts are raised to it. In the
        // long rows Bluetooth goes 19600, 18600, 17600 by the measured 1000, while WinUSB
        // subtracts the waits: 400, then 100.
        PollSchedule s(c.constants, c.wait, c.total);
        EXPECT_EQ(s.WaitMs(), c.firstWait) << c.name;
        EXPECT_EQ(s.TimeoutMs(), c.firstTimeout) << c.name;
        s.AfterPoll(c.measured);
        EXPECT_EQ(s.WaitMs(), c.laterWait) << c.name;
        EXPECT_EQ(s.TimeoutMs(), c.secondTimeout) << c.name;
        s.AfterPoll(c.measured);
        EXPECT_EQ(s.TimeoutMs(), c.thirdTimeout) << c.name;
    }
}

}  // namespace
