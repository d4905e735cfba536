// How the command interpreter reads a line: its tokens, and the instrument command
// that a line which is no keyword becomes.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/command_line.h"

namespace {

// Word ends at a blank or a semicolon and uses up that one separator. SemicolonToken runs to the
// next semicolon and keeps its blanks. Rest only looks, so the "c" it shows is still there for the
// next Word.
TEST(ReplyPassThrough, TokensShareOnePosition) {
    CommandLine line("Measure;  setcontext a b;c");
    EXPECT_EQ(line.Word(), "Measure");
    EXPECT_EQ(line.SemicolonToken(), "  setcontext a b");
    EXPECT_EQ(line.Rest(), "c");
    EXPECT_EQ(line.Word(), "c");
    EXPECT_EQ(line.Word(), "");
    EXPECT_EQ(line.Rest(), "");
}

TEST(ReplyPassThrough, ExhaustedLineGivesOnlyEmptyTokens) {
    CommandLine line(" ; ;");
    // Word skips separators to find a start; here it finds none and uses up the line, so the other
    // readers get nothing until Rewind.
    EXPECT_EQ(line.Word(), "");
    EXPECT_EQ(line.Rest(), "");
    EXPECT_EQ(line.SemicolonToken(), "");
    line.Rewind();
    EXPECT_EQ(line.SemicolonToken(), " ");

    CommandLine none(nullptr);
    EXPECT_EQ(none.Text(), "");
    EXPECT_EQ(none.Word(), "");
}

TEST(ReplyPassThrough, RestKeepsLeadingBlanksAndThePosition) {
    CommandLine line("addjob  C:\\jobs\\a b.qjb");
    EXPECT_EQ(line.Word(), "addjob");
    // Word took one of the two blanks, the other stays in Rest.
    EXPECT_EQ(line.Rest(), " C:\\jobs\\a b.qjb");
    EXPECT_EQ(line.Word(), "C:\\jobs\\a");
}

TEST(ReplyPassThrough, CommandsForTheInstrument) {
    struct Case {
        std::string line;
        std::string bytes;
        bool binary;
        unsigned timeout;
    } cases[] = {
        {"Param Get ColorSpace", "Param Get ColorSpace", false, 3000},
        {"", "", false, 3000},
        {" ; ", " ; ", false, 3000},
        {"|0A0B", "|0A0B", false, 3000},
        {"File Put x|0A0b", std::string("File Put x|\x0A\x0B", 13), true, 5000},
        {"File Put x|00ff7", std::string("File Put x|\x00\xFF\x07", 14), true, 5000},
        {"File Put x|", "File Put x|", true, 5000},
        {"A|1|2", std::string("A|\x01\x02", 4), true, 5000},
        {"A| 1", std::string("A|\x01", 3), true, 5000},
        {"A|zz", std::string("A|\x00", 3), true, 5000},
    };
    for (const Case& c : cases) {
        // A bar after at least one character makes the command binary, with the longer timeout.
        // The text behind it is read two characters at a time, each pair as one hexadecimal
        // number: "00ff7" gives 00 FF 07. A pair stops at its first bad character, so "1|" gives
        // 01 and "zz" gives 00.
        const PassThroughCommand command = BuildPassThroughCommand(c.line);
        EXPECT_EQ(command.bytes, c.bytes) << c.line;
        EXPECT_EQ(command.binary, c.binary) << c.line;
        EXPECT_EQ(command.timeoutMs, c.timeout) << c.line;
    }
}

TEST(ReplyPassThrough, HexadecimalArgumentsSaturateInsteadOfOverflowing) {
    struct Case {
        const char* text;
        unsigned hex;
    } cases[] = {
        {"407", 0x407},
        {"  -12x", 0xFFFFFFEEu},
        {"+7", 7},
        {"", 0},
        {"abc", 0xABC},
        {"zz", 0},
        {"0x1F", 0x1F},
        {"99999999999999999999", 0xFFFFFFFFu},
        {"-99999999999999999999", 1},
    };
    // Blanks, a sign and "0x" are accepted, and reading stops at the first other character. The
    // size is capped at 0xFFFFFFFF before the sign is applied, so the long negative number becomes
    // 0 - 0xFFFFFFFF, which wraps to 1.
    for (const Case& c : cases) EXPECT_EQ(ReadHexNumber(c.text), c.hex) << c.text;
}

}  // namespace
