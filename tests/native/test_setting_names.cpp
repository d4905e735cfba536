/*
 * Checks the tables of setting names and the functions that work on them. AllowedFlags turns an
 * instrument's blank-separated list into a string with one "0" or "1" for each table entry, and
 * AllowedList turns such a string back into words. Both go by position, so the order of a table is
 * part of the meaning of a stored index or flag string.
 */
#include "control/setting_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SettingNames, TablesLineUp) {
    // Keywords 0..21 name the display names 0..21; 22..25 are shown as 24..27.
    EXPECT_STREQ(ColorSpaceNames[0], "Pass/Fail");
    EXPECT_STREQ(ColorSpaceNames[21], "Gloss");
    EXPECT_STREQ(ColorSpaceNames[24], "dE*");
    EXPECT_STREQ(ColorSpaceNames[27], "dE94");
    EXPECT_STREQ(ColorSpaceNames[41], "dWI Taube");
    EXPECT_STREQ(ColorSpaceKeywords[12], "YI25");
    EXPECT_STREQ(ColorSpaceNames[12], "YI1925");
    EXPECT_STREQ(ColorSpaceKeywords[22], "DELAB");
    EXPECT_STREQ(ColorSpaceKeywords[25], "DE94");
    EXPECT_STREQ(IllumObsNames[8], "D65/2");
    EXPECT_STREQ(IllumObsNames[9], "D65/10");
    EXPECT_STREQ(IllumObsNames[23], "F12/10");
}

TEST(SettingNames, ColorSpaceIndex) {
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"L*C*h", 2},   {"l*c*H", 2},    {"dL*C*H", 23}, {"DL*C*H", 23},    {"Pass/Fail", 0},
        {"WI Berger", 15}, {"wi berger", 15}, {"dWI Taube", 41}, {"Lab", 6}, {"L*a*b*", 1},
        {"dE94", 27},   {"WIBerger", 0}, {"L*C*h ", 0},  {"", 0},
    };
    // The name must match whole but in any case of letters. Unknown, empty and null names give 0,
    // which is also the index of "Pass/Fail", so the result alone does not tell a miss from that
    // name.
    for (const auto& c : cases) EXPECT_EQ(ColorSpaceIndex(c.name), c.index) << c.name;
    EXPECT_EQ(ColorSpaceIndex(nullptr), 0);
    // Holds only while no two display names differ just in the case of their letters.
    for (int i = 0; i < kColorSpaceNameCount; ++i) EXPECT_EQ(ColorSpaceIndex(ColorSpaceNames[i]), i);
}

TEST(SettingNames, AllowedFlagsFromInstrumentLists) {
    // A keyword needs to match only the start of a word in the list, so one word can set two
    // flags, here 19 and 20.
    const std::string mi = AllowedFlags("MI6172", ColorSpaceKeywords, kColorSpaceKeywordCount);
    EXPECT_EQ(mi, "00000000000000000001100000");  // "MI" matches the start of "MI6172"
    EXPECT_EQ(AllowedFlags("LAB LCH", ColorSpaceKeywords, kColorSpaceKeywordCount), "01100000000000000000000000");
    // "LAB" inside "HUNTERLAB" is no match: a word must follow a blank.
    EXPECT_EQ(AllowedFlags("HUNTERLAB", ColorSpaceKeywords, kColorSpaceKeywordCount), "00000010000000000000000000");
    // The set flags stand at 1, 9 and 13, the places of the three names in IllumObsNames.
    EXPECT_EQ(AllowedFlags("A/10 D65/10 F2/10", IllumObsNames, kIllumObsNameCount), "010000000100010000000000");
    EXPECT_EQ(AllowedFlags("", IllumObsNames, kIllumObsNameCount), std::string(24, '0'));
}

// Only the character "1" switches an entry on: in "0x1" the "x" counts as off and the third entry
// gives "LCH". If no entry is on, the last argument is returned, so the list is not empty.
TEST(SettingNames, AllowedListFromFlags) {
    const struct {
        const char* flags;
        const char* list;
    } cases[] = {
        {"01100000000000000000000000", "LAB LCH"},
        {"00000000000000000000000000", "LAB"},
        {"", "LAB"},
        {"0001", "XYZ"},                          // missing flags count as off
        {"10000000000000000000000001", "PASS/FAIL DE94"},
        {"0x1", "LCH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllowedList(c.flags, ColorSpaceKeywords, kColorSpaceKeywordCount, "LAB"), c.list) << c.flags;
    EXPECT_EQ(AllowedList("010000000100010000000000", IllumObsNames, kIllumObsNameCount, "A/2"), "A/10 D65/10 F2/10");
    EXPECT_EQ(AllowedList("0", IllumObsNames, kIllumObsNameCount, "A/2"), "A/2");
}

// A word that starts with "D" is taken out together with the blank before it, unless it is DELAB,
// DECMC, DE2000 or DE94. The whole word is compared, so "DE2000X" goes too. The first word has no
// blank before it and stays whatever it is.
TEST(SettingNames, OtherDifferenceWordsAreRemoved) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"LAB DXYZ DE94 DLAB", "LAB DE94"},
        {"LAB DELAB DECMC DE2000 DE94", "LAB DELAB DECMC DE2000 DE94"},
        {"LAB DE2000X", "LAB"},
        {"DXYZ LAB", "DXYZ LAB"},  // only words after a blank
        {"LAB LCH", "LAB LCH"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WithoutOtherDifferenceWords(c.in), c.out) << c.in;
}

}  // namespace
