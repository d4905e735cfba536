// The reply grammar: status word, payload, the status poll's name and the host's
// view of a reply with a binary part.
#include <gtest/gtest.h>

#include <string>

#include "control/command_reply.h"

namespace {

TEST(ReplyGrammar, StatusAndPayload) {
    struct Case {
        std::string reply;
        int status;
        std::string payload;
    } cases[] = {
        {"Param 0x00 3", 0, "3"},
        {"Param 0x84", 132, ""},
        {"Param 0x84 ", 132, ""},
        {"Param", -1, ""},
        {"", -1, ""},
        {"Param zz 3", -1, "3"},
        {"Param 0x5 100 2000", 5, "100 2000"},
        {"  Param   0x0  two  blanks", 0, " two  blanks"},
        {"File 0x0 name|\x01\x02", 0, "name|\x01\x02"},
        {"Meas 8E", 142, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseReplyStatus(c.reply), c.status) << c.reply;
        EXPECT_EQ(ReplyPayload(c.reply), c.payload) << c.reply;
    }
}

// The status word as the DLL has always read it: hexadecimal in 32 bits, a negative
// number taken modulo 2^32, and no status at all beyond 32 bits or without a digit
// after the "0x". This table runs in the Windows build too, so both builds agree.
TEST(ReplyGrammar, StatusWordReadsInThirtyTwoBits) {
    const struct {
        const char* reply;
        int status;
    } cases[] = {
        {"Meas 0x7FFFFFFF", 0x7FFFFFFF},
        {"Meas 0x80000000", -2147483647 - 1},
        {"Meas 0xFFFFFFFF", -1},
        {"Meas 0x000000000000000084", 132},
        {"Meas 0X84", 132},
        {"Meas +0x84", 132},
        {"Meas -5", -5},
        {"Meas -0x5", -5},
        {"Meas -FFFFFFFF", 1},
        {"Meas 0x0x5", 0},
        {"Meas 0x100000005", -1},
        {"Meas 0x10000000000000005", -1},
        {"Meas -100000000", -1},
        {"Meas 0x", -1},
        {"Meas 0x-5", -1},
        {"Meas 0xg", -1},
        {"Meas -", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseReplyStatus(c.reply), c.status) << c.reply;
}

TEST(ReplyGrammar, StatusPollIsRecognisedInAnyCaseButOnlyWhole) {
    EXPECT_TRUE(IsStatusPollCommand("meas done?"));
    EXPECT_TRUE(IsStatusPollCommand("MEAS Done?"));
    EXPECT_FALSE(IsStatusPollCommand("meas done? "));
    EXPECT_FALSE(IsStatusPollCommand("meas done"));
    EXPECT_FALSE(IsStatusPollCommand("CalWhite Done?"));
    EXPECT_FALSE(IsStatusPollCommand(nullptr));
}

TEST(ReplyGrammar, HostTextWritesTheBinaryPartInHexadecimal) {
    EXPECT_EQ(HostReplyText(std::string("File 0x0 x|\x0A\xFF", 13)), "File 0x0 x|0AFF");
    EXPECT_EQ(HostReplyText(std::string("File 0x0 x|\x00\x7F", 13)), "File 0x0 x|007F");
    EXPECT_EQ(HostReplyText("File 0x0 x|"), "File 0x0 x|");
    // A bar in first place is no binary part: the reply up to its first zero byte.
    EXPECT_EQ(HostReplyText(std::string("|ab\0cd", 6)), "|ab");
    EXPECT_EQ(HostReplyText(std::string("Param 0x0 1\0junk", 16)), "Param 0x0 1");
}

TEST(ReplyGrammar, BinaryTraceShowsTheBytesAfterTheBar) {
    const char command[] = {'F', 'i', 'l', 'e', ' ', 'P', 'u', 't', '|', 1, 2, static_cast<char>(0xFF)};
    EXPECT_EQ(BinaryTraceLine(command, "File Put", sizeof command), "File Put|0102FF");
    // A secret command is masked here as in every other line, its binary part too.
    const char secret[] = {'a', 'c', 'c', 'e', 's', 's', ' ', 'k', '|', 'p', 'w'};
    EXPECT_EQ(BinaryTraceLine(secret, "access k", sizeof secret), "access ********");
    const char blanks[] = {' ', '\t', 'A', 'c', 'c', 'e', 's', 's', ' ', 'k', '|', 'p', 'w'};
    EXPECT_EQ(BinaryTraceLine(blanks, " \tAccess k", sizeof blanks), "Access ********");
}

}  // namespace
