// The command transaction through the exports: SendCommand, the interpreter's
// pass-through, SetNormalMode, and the last-error rules of every command. End to end
// over a COM port to the native simulator.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/core/frame_codec.h"
#include "tests/win/test_connect_rig.h"

namespace {

using conntest::ConnectedDriver;
using conntest::IntFn;
using conntest::TextInFn;

// Sends commands through the DLL's exports to the simulator and checks three things together: the
// reply the host gets, the payloads the instrument received and the last-error pair. CommandTest
// connects, stops the status polls and clears the simulator's log, so each test starts from a
// quiet link. Tests then arm faults that change, delay or drop a reply. The code and the text of
// the pair follow different rules, so many checks read both. Some tests end with the link down,
// which the next fixture's own connect makes good.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Connected, with the status thread's polls switched off so that the simulator's log
// and the last-error pair show only what a test sends.
class CommandTest : public ConnectedDriver {
protected:
    void SetUp() override {
        ConnectedDriver::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it is checked
        // here before dll_ is used.
        if (HasFatalFailure()) return;
        setConfiguration_ = dll_->Get<int (*)(const char*)>("SetConfiguration");
        ASSERT_NE(setConfiguration_, nullptr);
        ASSERT_EQ(connect_(), 1) << errorText_();
        // Polls are stopped before the log is cleared, so that neither they nor the connect's own
        // commands appear in what a test compares.
        setConfiguration_("STOP_POLL");
        ASSERT_TRUE(sim_.ClearLog());
    }

    // Sets the last-error pair to a known failure.
    void RecordFailure() {
        // Leaves code 2 and the text "FAILED: Status Error 02", which tests use to tell an
        // untouched pair from one that was set again.
        ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Param Get VolumeLevel").Status(0x2)));
        send_("Param Get VolumeLevel", 3000);
        ASSERT_EQ(errorCode_(), 2);
    }

    int (*setConfiguration_)(const char*) = nullptr;
};

class DebugCommandTest : public CommandTest {
protected:
    std::string Options() const override { return "Debug=2\r\n"; }
};

TEST_F(CommandTest, SendCommandReturnsTheWholeReply) {
    // SendCommand keeps the echo word and status, "Param 0x0 1", where the interpreter returns
    // only "1" for the same command.
    EXPECT_STREQ(send_("Param Get ColorSpace", 500), "Param 0x0 1");
    EXPECT_EQ(errorCode_(), 0);
    EXPECT_EQ(sim_.LogTexts(), std::vector<std::string>{"Param Get ColorSpace"});
}

TEST_F(CommandTest, SendCommandWaitsAtLeastThreeSeconds) {
    // The caller allows 500 ms and the reply takes 1500. It still arrives, so the short limit was
    // raised.
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Param Get VolumeLevel").Delay(1500)));
    EXPECT_STREQ(send_("Param Get VolumeLevel", 500), "Param 0x0 2");
    EXPECT_EQ(isConnected_(), 1);
}

TEST_F(CommandTest, SendCommandWritesABinaryPartInHexadecimal) {
    // The replies are built with explicit lengths because their bytes can include a zero, which
    // would end a plain C string. "File 0x0 y|" is 11 characters, and the two bytes after the bar
    // make 13.
    struct Case {
        const char* command;
        std::string reply;
        const char* host;
    } cases[] = {
        {"File Get a.bin", std::string("File 0x0 x|\x0A\xFF", 13), "File 0x0 x|0AFF"},
        {"File Get a.bin", std::string("File 0x0 y|\x00\x01", 13), "File 0x0 y|0001"},
        // Only a command without an echo word to look for takes a reply without one.
        {"|File", "|File 0x0", "|File 0x0"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(sim_.SetFault(sim::Fault::Next().Reply(c.reply)));
        EXPECT_STREQ(send_(c.command, 3000), c.host) << c.host;
    }
}

TEST_F(CommandTest, EveryStatusSetsTheCodeAndFailuresTheText) {
    // The rows run in order on one connection and depend on it. The second row leaves the text
    // with FFFFFFFF, and the rows after it, statuses 7, 5 and 0, change the code but must keep
    // that text. A reply without a status counts as -1, which prints as FFFFFFFF.
    struct Case {
        std::optional<sim::Fault> fault;
        const char* reply;
        int code;
        const char* text;   // the last-error text afterwards
        bool errorLine;     // a new "**ERROR**" line in the log
    } cases[] = {
        {sim::Fault::Matching("Param Get ColorSpace").Status(0x84), "Param 0x84", 132, "FAILED: Status Error 84", true},
        {sim::Fault::Matching("Param Get ColorSpace").Reply("Param"), "Param", -1, "FAILED: Status Error FFFFFFFF",
         true},
        {sim::Fault::Matching("Param Get ColorSpace").Status(0x7), "Param 0x7", 7, "FAILED: Status Error FFFFFFFF",
         false},
        {sim::Fault::Matching("Param Get ColorSpace").Status(0x5).Reply("Param 0x5 x"), "Param 0x5 x", 5,
         "FAILED: Status Error FFFFFFFF", false},
        {std::nullopt, "Param 0x0 1", 0, "FAILED: Status Error FFFFFFFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        if (c.fault) {
            ASSERT_TRUE(sim_.SetFault(*c.fault));
        }
        // The driver's log keeps growing, so the check compares the count before and after the
        // command.
        size_t errors = Count(DriverLog(), "**ERROR**");
        EXPECT_STREQ(send_("Param Get ColorSpace", 3000), c.reply);
        EXPECT_EQ(errorCode_(), c.code);
        EXPECT_STREQ(errorText_(), c.text);
        EXPECT_EQ(Count(DriverLog(), "**ERROR**"), errors + (c.errorLine ? 1 : 0));
        EXPECT_EQ(isConnected_(), 1);
    }
}

TEST_F(CommandTest, StatusPollLeavesTheLastErrorAlone) {
    RecordFailure();
    ASSERT_TRUE(sim_.TriggerMeasurement());
    // The first poll reports the new measurement with 0x0 and the second has none and reports 0x7.
    // Neither may touch the recorded 2, and the capital spelling is treated the same way.
    EXPECT_STREQ(send_("MEAS Done?", 3000), "MEAS 0x0");
    EXPECT_EQ(errorCode_(), 2);
    EXPECT_STREQ(send_("meas done?", 3000), "meas 0x7");
    EXPECT_EQ(errorCode_(), 2);
}

TEST_F(DebugCommandTest, WithDebugThePollWithNewsSetsThePair) {
    RecordFailure();
    // 0x8E is 142, which must leave the recorded failure in place even with Debug on. Only the
    // poll that finds a measurement replaces it.
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("meas done?").Status(0x8E)));
    send_("meas done?", 3000);
    EXPECT_EQ(errorCode_(), 2);  // 142 is no news
    ASSERT_TRUE(sim_.TriggerMeasurement());
    send_("meas done?", 3000);
    EXPECT_EQ(errorCode_(), 0);
    EXPECT_STREQ(errorText_(), "<00>");
}

TEST_F(DebugCommandTest, BinaryPartOfACommandIsTraced) {
    // The part after the bar is sent as the bytes 01 02 FF, and the log must show them as
    // hexadecimal digits again.
    execute_("Param Set MeasAverageNum|0102FF");
    EXPECT_NE(DriverLog().find("Param Set MeasAverageNum|0102FF"), std::string::npos);
}

// Whatever white space comes before it and whatever ends it, a first word that begins
// with "access" keeps the secret out of the log: out of the trace, of an error line's
// SEND, of the echo its reply carries, of the binary trace, and of the line for a late
// reply that another command reads and drops.
TEST_F(DebugCommandTest, SecretCommandsLeaveNoSecretInTheLog) {
    const std::string commands[] = {"access s3cret", " access s3cret", "\tACCESS s3cret", "access;s3cret",
                                    "Access\ts3cret"};
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(sim_.SetFault(sim::Fault::Next().Status(0x0)));
        send_(command.c_str(), 3000);
        EXPECT_EQ(errorCode_(), 0);
        ASSERT_TRUE(sim_.SetFault(sim::Fault::Next().Status(0x2)));
        send_(command.c_str(), 3000);
        EXPECT_EQ(errorCode_(), 2);
        execute_((command + "|7077").c_str());
    }
    using RawFn = int (*)(const unsigned char*, int, int, unsigned char*, int);
    const RawFn executeBinary = dll_->Get<RawFn>("ExecuteBinary");
    ASSERT_NE(executeBinary, nullptr);
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Next().Status(0x0).Delay(1500)));
    const unsigned char raw[] = "access;s3cret";
    unsigned char out[64];
    EXPECT_EQ(executeBinary(raw, 0, 300, out, sizeof out), 0);
    EXPECT_STREQ(send_("Param Get ColorSpace", 3000), "Param 0x0 1");
    // The word elsewhere makes no secret: the trace was on all along.
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Next().Status(0x0)));
    send_("Meas access s3cret", 3000);

    const std::string log = DriverLog();
    EXPECT_NE(log.find("Discarded reply to another command: access ******** 0x0"), std::string::npos) << log;
    EXPECT_NE(log.find("SEND:Meas access s3cret - RECV:Meas 0x0"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "s3cret"), 1u) << log;
}

// A command with no first word (a blank, a tab, nothing before "|") takes any reply as
// its answer, so a secret command's reply can become the answer of a success that is
// traced: a copy of the reply that comes late, or a raw packet's answer that comes
// after its time-out. That trace, the line for a reply that a command drops, and the
// error line of a secret command show such a reply no further than its status, however
// much of the secret the instrument repeats after it.
TEST_F(DebugCommandTest, RepliesToSecretCommandsShowNothingPastTheirStatus) {
    using RawFn = int (*)(const unsigned char*, int, int, unsigned char*, int);
    const RawFn executeBinary = dll_->Get<RawFn>("ExecuteBinary");
    ASSERT_NE(executeBinary, nullptr);
    const std::string secretReply = "access;s3cret 0x0 key s3cret";
    const std::string receivers[] = {" ", "\t", "|", "Param Get ColorSpace"};
    for (const std::string& command : receivers) {
        SCOPED_TRACE("[" + command + "]");
        const bool takesAnyReply = command != "Param Get ColorSpace";
        const std::string answer = takesAnyReply ? secretReply : "Param 0x0 1";
        // The blank command's own answer is held back, so it cannot answer the next one.
        auto holdBackTheNextAnswer = [&] {
            if (takesAnyReply) {
                EXPECT_TRUE(sim_.SetFault(sim::Fault::Nth(2).NoReply()));
            }
        };
        ASSERT_TRUE(sim_.SetFault(sim::Fault::Nth(1).Reply(secretReply).Twice().Split(
            sim::EncodeFrame(secretReply).size(), 500)));
        holdBackTheNextAnswer();
        EXPECT_STREQ(send_("access;s3cret", 3000), secretReply.c_str());
        EXPECT_STREQ(send_(command.c_str(), 3000), answer.c_str());

        ASSERT_TRUE(sim_.SetFault(sim::Fault::Nth(1).Reply(secretReply).Delay(800)));
        holdBackTheNextAnswer();
        const unsigned char raw[] = "access;s3cret";
        unsigned char out[64];
        EXPECT_EQ(executeBinary(raw, 0, 300, out, sizeof out), 0);
        EXPECT_STREQ(send_(command.c_str(), 3000), answer.c_str());
    }
    struct Failure {
        const char* command;
        const char* reply;
        const char* line;  // the error line after its times
    } failures[] = {
        {"access s3cret", "access 0x1 bad key s3cret",
         "**ERROR** FAILED: Status Error 01 - SEND:access ******** - RECV:access 0x1\r\n"},
        {"access;s3cret", "access;s3cret 0x1 bad key s3cret",
         "**ERROR** FAILED: Status Error 01 - SEND:access ******** - RECV:access ******** 0x1\r\n"},
        // No status word: the echo alone.
        {"access s3cret", "access s3cret",
         "**ERROR** FAILED: Status Error FFFFFFFF - SEND:access ******** - RECV:access\r\n"},
    };
    for (const Failure& f : failures) {
        ASSERT_TRUE(sim_.SetFault(sim::Fault::Next().Reply(f.reply)));
        send_(f.command, 3000);
        EXPECT_NE(errorCode_(), 0) << f.reply;
    }

    const std::string log = DriverLog();
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    for (const char* shown : {"SEND:  - ", "SEND:. - ", "SEND: - "})
        EXPECT_EQ(Count(log, std::string(shown) + "RECV:access ******** 0x0\r\n"), 2u) << shown << "\n" << log;
    EXPECT_EQ(Count(log, "Discarded reply to another command: access ******** 0x0\r\n"), 2u) << log;
    for (const Failure& f : failures) EXPECT_EQ(Count(log, f.line), 1u) << f.reply << "\n" << log;
}

TEST_F(CommandTest, SendsWithoutThePortLockNeverInterleave) {
    // GetOption asks the transform without the port lock; the poll and SendCommand
    // hold it. Each exchange must still get its own reply.
    setConfiguration_("START_POLL");
    constexpr int kRounds = 200;
    // Counted by three threads, hence atomic. The workers only count, and the test's thread
    // asserts once they have been joined.
    std::atomic<int> wrong{0};
    auto askTransform = [&] {
        for (int i = 0; i < kRounds; ++i)
            if (std::string(option_("Transform")) != "OFF") ++wrong;
    };
    std::thread first(askTransform), second(askTransform);
    // With both workers running, 600 exchanges compete with the status polls. A reply delivered to
    // the wrong caller shows up as a wrong "OFF" or a wrong color space.
    for (int i = 0; i < kRounds; ++i)
        if (std::string(send_("Param Get ColorSpace", 3000)) != "Param 0x0 1") ++wrong;
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(isConnected_(), 1);
}

// A host command too long for the serial link's frame is refused before anything is
// sent: the instrument is fine, so the connection stays.
TEST_F(CommandTest, CommandTooLongToFrameIsRefusedAndTheConnectionStays) {
    // The prefix is 15 characters, so the payload is 32015 long.
    const std::string tooLong = "Param Set Name " + std::string(32000, 'x');
    sim_.ClearLog();
    EXPECT_STREQ(send_(tooLong.c_str(), 3000), "");
    EXPECT_EQ(errorCode_(), 20486);
    EXPECT_STREQ(errorText_(), "SendPacket: Payload too long");
    EXPECT_EQ(isConnected_(), 1);
    EXPECT_EQ(DriverLog().find("Disconnecting on Error"), std::string::npos);
    EXPECT_TRUE(sim_.LogTexts().empty());
    // A normal exchange afterwards shows that the refused command left nothing half sent on the
    // link.
    EXPECT_STREQ(send_("Param Get ColorSpace", 3000), "Param 0x0 1");
}

TEST_F(CommandTest, LinkTimeOutDisconnects) {
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Param Get ColorSpace").NoReply()));
    ULONGLONG start = GetTickCount64();
    EXPECT_STREQ(send_("Param Get ColorSpace", 500), "");
    // The limit is three seconds although 500 ms were asked for. The bound is a little lower
    // because GetTickCount64 advances in coarse steps.
    EXPECT_GE(GetTickCount64() - start, 2900u);
    EXPECT_EQ(errorCode_(), 20485);
    EXPECT_STREQ(errorText_(), "Receive: TIMEOUT");
    EXPECT_EQ(isConnected_(), 0);
    EXPECT_NE(DriverLog().find("Disconnecting on Error"), std::string::npos);
    // Every later command fails in the link until the host connects again.
    sim_.ClearLog();
    EXPECT_STREQ(send_("version", 3000), "");
    EXPECT_NE(errorCode_(), 0);
    EXPECT_TRUE(sim_.LogTexts().empty());
}

TEST_F(CommandTest, LinkLostWhileWaitingOutABusyReplyReturnsNoReply) {
    // The busy reply arrived, the poll that follows it does not: the host must not
    // get the stale busy reply back as if it were the answer.
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Param Get ColorSpace").Reply("Param 0x5 50 600")));
    // Status 5 with two numbers makes the driver wait and then ask "Param DONE?". Dropping the
    // answer to that poll breaks the link after a first reply has already been received.
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Param DONE?").NoReply()));
    EXPECT_STREQ(send_("Param Get ColorSpace", 3000), "");
    EXPECT_EQ(errorCode_(), 20485);
    EXPECT_EQ(isConnected_(), 0);
}

TEST_F(CommandTest, ExecutePassesOtherLinesThrough) {
    // On success the reply loses its echo word and status, and "<00>" stands for nothing left
    // over; on a failure status it is empty. Hexadecimal after a bar becomes bytes before sending,
    // and an odd last digit makes a byte of its own: "00ff7" becomes 00 FF 07. A line that begins
    // with the bar is sent as it stands.
    struct Case {
        std::string line;
        std::optional<sim::Fault> fault;
        const char* reply;
        int code;
        std::string sent;  // the payload the instrument received
    } cases[] = {
        {"Param Get ColorSpace", std::nullopt, "1", 0, "Param Get ColorSpace"},
        {"Instrument Get Name", std::nullopt, "<00>", 0, "Instrument Get Name"},
        {"measurex now", sim::Fault::Matching("measurex now").Reply("measurex 0x0 a b"), "a b", 0, "measurex now"},
        {"|0A0B", sim::Fault::Next().Reply("x 0x0"), "<00>", 0, "|0A0B"},
        {"File Put x|0A0b", sim::Fault::Matching("File Put x").Reply("File 0x0 ok"), "ok", 0,
         std::string("File Put x|\x0A\x0B", 13)},
        {"File Put y|00ff7", sim::Fault::Matching("File Put y").Reply("File 0x0"), "<00>", 0,
         std::string("File Put y|\x00\xFF\x07", 14)},
        {"Param Get ColorSpace", sim::Fault::Matching("Param Get ColorSpace").Status(0x84), "", 132,
         "Param Get ColorSpace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.fault) {
            ASSERT_TRUE(sim_.SetFault(*c.fault));
        }
        ASSERT_TRUE(sim_.ClearLog());
        EXPECT_STREQ(execute_(c.line.c_str()), c.reply);
        EXPECT_EQ(errorCode_(), c.code);
        // The raw payload is compared as a std::string with its length, so that the zero byte in
        // the "File Put y" row counts.
        std::vector<sim::LogEntry> log = sim_.Log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].payload, c.sent);
    }
}

TEST_F(CommandTest, ExecuteResetsTheCodeButNotTheText) {
    RecordFailure();
    EXPECT_STREQ(execute_("Param Get ColorSpace"), "1");
    EXPECT_EQ(errorCode_(), 0);
    // The code describes the last command, while the text still describes the last recorded
    // failure. A host must read the code first.
    EXPECT_STREQ(errorText_(), "FAILED: Status Error 02");
    EXPECT_STREQ(execute_(nullptr), "");  // an empty line goes to the instrument too
    EXPECT_EQ(sim_.LogTexts().back(), "");
}

TEST_F(CommandTest, SetNormalModeTurnsStorageOffAndShowsTheMeasuringScreen) {
    // Only needed changes are sent. Storage is set to 0 only when it was on, and the screen is set
    // when its name is not MEASURE or its number is not 0. The third row has the right name but
    // number 1, so it is still set.
    struct Case {
        const char* storage;
        const char* screen;
        const char* number;
        std::vector<std::string> sent;
    } cases[] = {
        {"1", "MAIN", "0",
         {"Param Get AllowSampleStore", "Param Set AllowSampleStore 0", "GUI Get", "GUI Set MEASURE"}},
        {"0", "MEASURE", "0", {"Param Get AllowSampleStore", "GUI Get"}},
        {"0", "MEASURE", "1", {"Param Get AllowSampleStore", "GUI Get", "GUI Set MEASURE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storage) + " " + c.screen + " " + c.number);
        ASSERT_TRUE(sim_.Set("param.AllowSampleStore", c.storage));
        ASSERT_TRUE(sim_.Set("screen", c.screen));
        ASSERT_TRUE(sim_.Set("screen.number", c.number));
        ASSERT_TRUE(sim_.ClearLog());
        EXPECT_EQ(setNormalMode_(), 1);
        EXPECT_EQ(sim_.LogTexts(), c.sent);
        EXPECT_EQ(sim_.Get("param.AllowSampleStore"), std::optional<std::string>("0"));
        EXPECT_EQ(sim_.Get("screen"), std::optional<std::string>("MEASURE"));
    }
    // Storage is already off here, so the failing screen query alone decides the result.
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("GUI Get").Status(0x2)));
    EXPECT_EQ(setNormalMode_(), 0);
    EXPECT_EQ(errorCode_(), 2);
}

TEST_F(CommandTest, InterpreterKeywordsIgnoreCaseAndEndAtASemicolon) {
    // Starting from MAIN makes the change to MEASURE proof that the keyword was carried out, since
    // "<00>" is also what an empty reply from the instrument gives.
    ASSERT_TRUE(sim_.Set("screen", "MAIN"));
    EXPECT_STREQ(execute_("SetNormalMode"), "<00>");
    EXPECT_EQ(sim_.Get("screen"), std::optional<std::string>("MEASURE"));
    ASSERT_TRUE(sim_.Set("screen", "MAIN"));
    EXPECT_STREQ(execute_("SETNORMALMODE;"), "<00>");
    EXPECT_EQ(sim_.Get("screen"), std::optional<std::string>("MEASURE"));
    // A word that only begins with a keyword goes to the instrument.
    ASSERT_TRUE(sim_.ClearLog());
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("setnormalmodex").Reply("setnormalmodex 0x0")));
    EXPECT_STREQ(execute_("setnormalmodex"), "<00>");
    // The log shows the word itself and none of the queries SetNormalMode would have sent.
    EXPECT_EQ(sim_.LogTexts(), std::vector<std::string>{"setnormalmodex"});
}

}  // namespace
