// The log's line forms, built without touching a file.
#include <gtest/gtest.h>

#include "base/log_format.h"

namespace {

// The text form of month 3, day 7, used as a fixed prefix so that whole lines can be compared.
const std::string kStamp = "03/07/2026 09:05:01.042";

// The fields go in from year down to milliseconds, and each is padded with zeros: 42 ms prints as
// 042.
TEST(LogFormat, TimestampIsMonthFirstWithMilliseconds) {
    EXPECT_EQ(FormatLogTimestamp({2026, 3, 7, 9, 5, 1, 42}), kStamp);
}

// A line end already in the text is replaced, not doubled, and a bare LF also ends up as CR LF.
TEST(LogFormat, PlainLineEndsWithOneCrLf) {
    EXPECT_EQ(FormatPlainLine(kStamp, "Disconnecting on Error"), kStamp + " - Disconnecting on Error\r\n");
    EXPECT_EQ(FormatPlainLine(kStamp, "done\r\n"), kStamp + " - done\r\n");
    EXPECT_EQ(FormatPlainLine(kStamp, "half\n"), kStamp + " - half\r\n");
}

// Texts from the instrument reach every line form: none of them may start a line of
// its own or put raw control bytes into the file.
TEST(LogFormat, NoTextForgesALineOrWritesControlBytes) {
    const std::string forged = "Meas 0x2 bad\r\n" + kStamp + " - **ERROR** forged";
    // The explicit length of 14 keeps the zero byte and what follows it; a plain literal would
    // stop there.
    const std::string raw("Meas 0x0 a\0b\xFF\x1B", 14);
    const std::string lines[] = {
        FormatPlainLine(kStamp, forged),
        FormatPlainLine(kStamp, raw),
        FormatErrorLine(kStamp, "FAILED: Status Error 02", "Meas", forged, 1, 2),
        FormatErrorLine(kStamp, forged, "", "", 1, 2),
        FormatErrorLine(kStamp, "x", "Meas\rnext", raw, 1, 2),
        FormatPlainLine(kStamp, FormatTransactionText("Meas", raw, 1, 2)),
    };
    for (const std::string& line : lines) {
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n") << line;
        const std::string body = line.substr(0, line.size() - 2);
        // Read as unsigned, so that bytes from 0x80 up do not turn negative and fail the lower
        // bound where char is signed.
        for (unsigned char c : body) EXPECT_TRUE(c >= 0x20 && c != 0x7F && c != 0xFF) << line;
    }
    // The zero, 0xFF and escape bytes each become a dot, while 0xE9 below stays as it is.
    EXPECT_EQ(FormatPlainLine(kStamp, raw), kStamp + " - Meas 0x0 a.b..\r\n");
    EXPECT_EQ(FormatPlainLine(kStamp, "Caf\xE9"), kStamp + " - Caf\xE9\r\n");
}

// Without a command the times are left out and a leftover reply is ignored. A command without a
// reply prints "xx" for the elapsed time, although 120 is passed in.
TEST(LogFormat, ErrorLineFormFollowsWhatWasOnTheWire) {
    struct Case {
        const char* command;
        const char* reply;
        std::string line;
    } cases[] = {
        {"", "", kStamp + " - **ERROR** Receive: TIMEOUT\r\n"},
        {"", "stale", kStamp + " - **ERROR** Receive: TIMEOUT\r\n"},
        {"Meas", "", kStamp + " - xx/3000 ms **ERROR** Receive: TIMEOUT - SEND:Meas\r\n"},
        {"Meas", "Meas 0x84", kStamp + " - 120/3000 ms **ERROR** Receive: TIMEOUT - SEND:Meas - RECV:Meas 0x84\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatErrorLine(kStamp, "Receive: TIMEOUT", c.command, c.reply, 120, 3000), c.line) << c.command;
}

// A command is secret when its first word, after any white space, begins with
// "access"; the instrument echoes that word up to its first blank, so a reply's echo
// can hold the secret too, and the rest of its reply may repeat it. The error line and
// the trace show the command and the reply alike.
TEST(LogFormat, SecretCommandsNeverAppearInTheClear) {
    struct Case {
        const char* command;
        const char* reply;
        const char* send;  // as SEND and RECV show them
        const char* recv;
        bool secret;
    } cases[] = {
        {"access s3cret", "access 0x1", "access ********", "access 0x1", true},
        {"ACCESS s3cret", "ACCESS 0x0", "ACCESS ********", "ACCESS 0x0", true},
        {"AcCeSsKey s3cret", "AcCeSsKey 0x0", "AcCeSs ********", "AcCeSs ******** 0x0", true},
        {" access s3cret", "access 0x1", "access ********", "access 0x1", true},
        {" \t Access s3cret", "\tAccess 0x1", "Access ********", "Access 0x1", true},
        {"\r\naccess s3cret", "access 0x1", "access ********", "access 0x1", true},
        {"access;s3cret", "access;s3cret 0x1", "access ********", "access ******** 0x1", true},
        {"Access\ts3cret", "Access\ts3cret 0x1", "Access ********", "Access ******** 0x1", true},
        {"\taccess;s3cret x", "\taccess;s3cret 0x1", "access ********", "access ******** 0x1", true},
        {"access;s3cret", "access;s3cret", "access ********", "access ********", true},
        // The reply to a secret command ends after its status word, if it has one.
        {"access s3cret", "access 0x1 bad key s3cret", "access ********", "access 0x1", true},
        {"access;s3cret", "access;s3cret  0X1F  key s3cret", "access ********", "access ********  0X1F", true},
        {"access s3cret", "access s3cret 0x1", "access ********", "access", true},
        {"access s3cret", "Meas 0x0 s3cret", "access ********", "Meas 0x0", true},
        // A stray reply under another command is judged by its own echo, also under a
        // command without a first word, which takes any reply.
        {"Meas", "access;s3cret 0x0", "Meas", "access ******** 0x0", false},
        {" ", "access;s3cret 0x0 key s3cret", " ", "access ******** 0x0", false},
        {"|", "Access 0x1 s3cret", "|", "Access 0x1", false},
        {"acces s3cret", "acces 0x1", "acces s3cret", "acces 0x1", false},
        {"Meas access s3cret", "Meas 0x1 access s3cret", "Meas access s3cret", "Meas 0x1 access s3cret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(IsAccessCommand(c.command), c.secret);
        EXPECT_EQ(FormatErrorLine(kStamp, "oops", c.command, c.reply, 1, 2),
                  kStamp + " - 1/2 ms **ERROR** oops - SEND:" + c.send + " - RECV:" + c.recv + "\r\n");
        EXPECT_EQ(FormatErrorLine(kStamp, "oops", c.command, "", 1, 2),
                  kStamp + " - xx/2 ms **ERROR** oops - SEND:" + c.send + "\r\n");
        EXPECT_EQ(FormatTransactionText(c.command, c.reply, 1, 2),
                  std::string("1/2 ms - SEND:") + c.send + " - RECV:" + c.recv);
    }
}

// Exactly 80 percent gives no warning: 800 of 1000 passes and 810 does not. A total of 0 still
// warns.
TEST(LogFormat, ResponseTimeWarningAboveEightyPercent) {
    EXPECT_EQ(FormatTransactionText("Meas", "Meas 0x0", 810, 1000),
              "810/1000 ms **RESPONSE TIME WARNING** SEND:Meas - RECV:Meas 0x0");
    EXPECT_EQ(FormatTransactionText("Meas", "Meas 0x0", 800, 1000), "800/1000 ms - SEND:Meas - RECV:Meas 0x0");
    EXPECT_EQ(FormatTransactionText("Meas", "", 10, 0), "10/0 ms **RESPONSE TIME WARNING** SEND:Meas - RECV:");
}

TEST(LogFormat, TrimKeepsHalfTheLimitFromTheEnd) {
    EXPECT_EQ(TrimOffset(64010, 64000), 32010);
    EXPECT_EQ(TrimOffset(5000001, 5000000), 2500001);
    EXPECT_EQ(TrimOffset(100, 64000), 0);
    EXPECT_EQ(TrimOffset(3000000040LL, 64000), 2999968040LL);
}

// Breaks are dropped without a blank in their place, so the neighbouring texts join.
TEST(LogFormat, LineBreaksAreRemoved) { EXPECT_EQ(StripLineBreaks("a\r\nb\rc\n"), "abc"); }

}  // namespace
