// ExecuteBinary: one raw packet out and the next one in, zero bytes included, the
// answer cut to the caller's buffer, and a failure that leaves the link open.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/error_codes.h"
#include "tests/win/interpreter_fixture.h"

namespace {

using RawPacketTest = InterpreterTest;

TEST_F(RawPacketTest, PayloadWithZeroBytesArrivesWhole) {
    // The length is given because a string built from a plain literal would end at the first zero
    // byte. "File Put a|" has 11 characters and four bytes follow, which makes 15.
    const std::string payload("File Put a|\x00\x01\x00\xFF", 15);
    // The armed reply has a zero byte too: 12 characters of text and two bytes make the 14 that
    // must come back.
    sim_.Arm(sim::Fault::Matching("File Put a").Reply(std::string("File 0x0 ok|\x00\x07", 14)));
    unsigned char out[64];
    const int n = ExecuteBinary(reinterpret_cast<const unsigned char*>(payload.data()),
                                static_cast<int>(payload.size()), 3000, out, sizeof out);
    ASSERT_EQ(n, 14);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 14), std::string("File 0x0 ok|\x00\x07", 14));
    // A single entry shows that the payload went out as one packet, neither split at a zero byte
    // nor sent twice.
    ASSERT_EQ(sim_.Log().Entries().size(), 1u);
    EXPECT_EQ(sim_.Log().Entries()[0].payload, payload);
}

TEST_F(RawPacketTest, AnswerIsCutToTheCallersBuffer) {
    const unsigned char command[] = "Param Get ColorSpace";  // answered "Param 0x0 1"
    struct Case {
        // The answer "Param 0x0 1" has 11 bytes, so a buffer of 4 gets "Para", 11 fits exactly, 64
        // still gets only 11 and 0 gets none.
        int outSize;
        int copied;
    } cases[] = {{4, 4}, {11, 11}, {64, 11}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outSize);
        // One byte larger than the largest outSize. The '#' after the copied bytes must survive,
        // which shows that no terminating zero is added, not even where there is room for one.
        unsigned char out[65];
        memset(out, '#', sizeof out);
        // Length 0: the command up to its terminating zero.
        EXPECT_EQ(ExecuteBinary(command, 0, 3000, out, c.outSize), c.copied);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.copied), std::string("Param 0x0 1").substr(0, c.copied));
        EXPECT_EQ(out[c.copied], '#');
    }
    unsigned char guard = '#';
    // A null buffer and a negative size copy nothing, yet the command still goes out. The four
    // rows above and these two calls make the six commands counted below.
    EXPECT_EQ(ExecuteBinary(command, 0, 3000, nullptr, 10), 0);
    EXPECT_EQ(ExecuteBinary(command, 0, 3000, &guard, -5), 0);
    EXPECT_EQ(guard, '#');
    EXPECT_EQ(Sent(), Commands(6, "Param Get ColorSpace"));
}

TEST_F(RawPacketTest, FailedExchangeKeepsTheLinkOpen) {
    sim_.Arm(sim::Fault::Matching("Param Get ColorSpace").NoReply());
    unsigned char out[16];
    const unsigned char command[] = "Param Get ColorSpace";
    const ULONGLONG start = GetTickCount64();
    // A 0 can also mean an answer with nothing copied, so the error code is what identifies the
    // timeout.
    EXPECT_EQ(ExecuteBinary(command, 0, 300, out, sizeof out), 0);
    // Well above the 300 ms asked for, but low enough to show that the caller's timeout was used
    // for the wait.
    EXPECT_LT(GetTickCount64() - start, 2500u);
    EXPECT_EQ(LastErrorCode(), err::kRecvTimeout);
    EXPECT_STREQ(LastErrorText(), "Receive: TIMEOUT");
    EXPECT_EQ(IsConnected(), 1);
    // The next command is answered as usual.
    EXPECT_STREQ(Execute("Param Get ColorSpace"), "1");

    // With the link closed the same call fails with an error set, unlike the timeout above, after
    // which the link could still be used.
    g_instrument.Disconnect();
    EXPECT_EQ(ExecuteBinary(command, 0, 300, out, sizeof out), 0);
    EXPECT_NE(LastErrorCode(), 0);
}

}  // namespace
