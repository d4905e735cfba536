// The log file and the last-error pair, driven through the driver's own functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/module_state.h"
#include "tests/support/dll_sandbox.h"

namespace {

// Checks the log file and the last-error code and text by calling the logging functions directly
// and reading the file back. The path, limit and switches are process-wide globals, as are the
// last command, reply and timings, so SetUp gives each test a new folder and known values for most
// of them. Timings are not reset; a test that expects them in a line sets them itself. Bodies cuts
// off the time stamps so that whole lines can be compared.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_logPath = MakeTempFolder("log") + "\\spectro.log";
        g_logLimit = 64000;
        g_debug = 0;
        g_profile = 0;
        SetLastCommandText("");
        ClearLastReplyText();
    }
    void TearDown() override { g_logPath.clear(); }
    std::string Log() const { return ReadWholeFile(g_logPath); }
};

// Everything after the "MM/DD/YYYY hh:mm:ss.mmm - " stamp of each line.
std::vector<std::string> Bodies(const std::string& log) {
    // The stamp is 23 characters of date and time plus " - ", 26 in all. A line no longer than
    // that is kept whole, so a damaged line still shows up in a comparison.
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find("\r\n", pos);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(pos, end - pos);
        out.push_back(line.size() > 26 ? line.substr(26) : line);
        pos = end + 2;
    }
    return out;
}

TEST_F(LogTest, ErrorLinesShowTheLastExchange) {
    LogError(20485, "first");
    // Only the text before the bar is shown, so the binary bytes after it never reach the log.
    // Until a reply is recorded the elapsed time appears as "xx".
    SetLastCommandText("Meas|\x01\x02");
    SetTimeoutMs(3000);
    LogError(20485, "no reply");
    SetLastReplyText("Meas 0x0|binary");
    SetElapsedMs(42);
    LogError(7, "later failure");
    // Besides leaving the exchange out of its own line, this makes the log forget it: the LogError
    // that follows shows no SEND or RECV either.
    LogErrorNoCommand(20500, "file failure");
    LogError(1, "after file failure");
    EXPECT_EQ(Bodies(Log()), (std::vector<std::string>{
                                 "**ERROR** first",
                                 "xx/3000 ms **ERROR** no reply - SEND:Meas",
                                 "42/3000 ms **ERROR** later failure - SEND:Meas - RECV:Meas 0x0",
                                 "**ERROR** file failure",
                                 "**ERROR** after file failure",
                             }));
}

TEST_F(LogTest, TimestampHasTheDocumentedShape) {
    LogLine("hello");
    std::string log = Log();
    ASSERT_GE(log.size(), 26u);
    // MM/DD/YYYY hh:mm:ss.mmm
    EXPECT_EQ(log[2], '/');
    EXPECT_EQ(log[5], '/');
    EXPECT_EQ(log[10], ' ');
    EXPECT_EQ(log[13], ':');
    EXPECT_EQ(log[19], '.');
    EXPECT_EQ(log.substr(23), " - hello\r\n");
}

TEST_F(LogTest, SecretCommandsAreNeitherTracedNorShownInErrors) {
    g_debug = 1;
    SetLastCommandText("access s3cret");
    SetLastReplyText("access 0x0");
    SetTimeoutMs(1000);
    SetElapsedMs(10);
    // Debug is on, yet this writes nothing for a secret command; the only line in the file comes
    // from LogError. The mask is eight asterisks for a six-letter password, so its length does not
    // show.
    LogTransaction();
    LogError(5, "failed");
    std::string log = Log();
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    EXPECT_EQ(Bodies(log), (std::vector<std::string>{"10/1000 ms **ERROR** failed - SEND:access ******** - "
                                                     "RECV:access 0x0"}));
}

TEST_F(LogTest, TransactionTraceStripsLineBreaks) {
    SetLastCommandText("Param Get\r\nColorSpace");
    SetLastReplyText("Param 0x0\nLAB");
    SetTimeoutMs(1000);
    // 900 of the 1000 ms allowed is slow enough for a warning, which is written although g_debug
    // is 0.
    SetElapsedMs(900);
    LogTransaction();
    EXPECT_EQ(Bodies(Log()), (std::vector<std::string>{"900/1000 ms **RESPONSE TIME WARNING** SEND:Param "
                                                       "GetColorSpace - RECV:Param 0x0LAB"}));
    // Line breaks are removed, not replaced by a space, and the stored command has lost them too.
    EXPECT_EQ(LastCommandText(), "Param GetColorSpace");
}

TEST_F(LogTest, GrowingPastTheLimitKeepsTheNewestHalf) {
    std::string old;
    // Stops at exactly 63990 bytes. The running digits make a cut at a slightly wrong place
    // visible.
    for (int i = 0; old.size() < 63990; ++i) old += static_cast<char>('0' + i % 10);
    ASSERT_TRUE(WriteWholeFile(g_logPath, old));
    LogLine("at the limit");  // a 40-byte line takes the file past 64000 bytes
    std::string after = Log();
    // 26 bytes of stamp, 12 of text and 2 for the line end make 40. 63990 + 40 = 64030 exceeds
    // 64000, so the file is cut to its last 32000 bytes: 31960 old ones and the new line.
    ASSERT_EQ(after.size(), 32000u);
    EXPECT_EQ(after.substr(after.size() - 17), " - at the limit\r\n");
    // The cut falls exactly half the limit before the end, mid-line or not.
    EXPECT_EQ(after.substr(0, 32000 - 40), old.substr(old.size() - (32000 - 40)));

    LogLine("x");
    EXPECT_EQ(Log().substr(0, after.size()), after) << "below the limit lines are only appended";
}

TEST_F(LogTest, DebugRaisesTheLimit) {
    // The limit is raised directly; g_debug stays 0. The new line takes 26 + 10 + 2 = 38 bytes.
    g_logLimit = 5000000;
    std::string old(64500, 'o');
    ASSERT_TRUE(WriteWholeFile(g_logPath, old));
    LogLine("kept whole");
    EXPECT_EQ(Log().size(), 64500u + 38u);
}

TEST_F(LogTest, ProfileStopwatchWritesOnlyWhenOn) {
    LogElapsed(nullptr);
    LogElapsed("Status Thread Finished");
    EXPECT_EQ(Log(), "");
    g_profile = 1;
    // A null label starts the stopwatch and writes nothing; a label writes the time since then.
    // Hence one line for the two calls.
    LogElapsed(nullptr);
    LogElapsed("Status Thread Finished");
    std::vector<std::string> bodies = Bodies(Log());
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].rfind("Status Thread Finished: ", 0), 0u) << bodies[0];
}

TEST_F(LogTest, StatusSetsTheCodeAloneAndCopiesStayValid) {
    LogError(20485, "Receive: TIMEOUT");
    // Kept across later errors on purpose: the pointer must go on showing the old text, so a new
    // error may not overwrite it in place.
    const char* copy = LastErrorText();
    // Changes the code only, so code and text can belong to different events afterwards.
    SetLastErrorCode(0);
    EXPECT_EQ(LastErrorCode(), 0);
    EXPECT_STREQ(LastErrorText(), "Receive: TIMEOUT");
    LogError(20497, "LockPort FAILED");
    EXPECT_EQ(LastErrorCode(), 20497);
    EXPECT_STREQ(LastErrorText(), "LockPort FAILED");
    EXPECT_STREQ(copy, "Receive: TIMEOUT");
    SetLastErrorPair(0x84, "<84>");
    EXPECT_EQ(LastErrorCode(), 0x84);
    EXPECT_STREQ(LastErrorText(), "<84>");
}

TEST_F(LogTest, UnwritableLogStillSetsThePair) {
    // The write cannot succeed here, but callers still depend on the error pair.
    g_logPath = "Z:\\no\\such\\folder\\spectro.log";
    LogError(20481, "Send: NOT Connected");
    EXPECT_EQ(LastErrorCode(), 20481);
    EXPECT_STREQ(LastErrorText(), "Send: NOT Connected");
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            char text[64];
            for (int i = 0; i < 100; ++i) {
                snprintf(text, sizeof text, "thread %d line %d", t, i);
                // Both writers are mixed so that they compete for the same file.
                if (i % 2)
                    LogLine(text);
                else
                    LogError(i, text);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    std::vector<std::string> bodies = Bodies(Log());
    // 8 threads times 100 lines. These take at most 39200 bytes, below the 64000 limit, so no
    // trimming can remove lines and a lower count means lost or merged ones.
    ASSERT_EQ(bodies.size(), 800u);
    for (const std::string& b : bodies) EXPECT_NE(b.find("thread "), std::string::npos) << b;
}

}  // namespace
