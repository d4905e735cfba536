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
