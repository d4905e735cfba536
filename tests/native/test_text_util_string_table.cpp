// The English string table that the language lookup starts from.
#include <gtest/gtest.h>

#include <string>

#include "base/string_table.h"

namespace {

// Building a wstring from a null pointer is undefined, so a missing entry becomes a visible text
// and the comparison merely fails.
std::wstring Text(int id) {
    const wchar_t* text = StringTableText(id);
    return text ? text : L"<none>";
}

TEST(StringTable, HoldsTheEnglishTexts) {
    EXPECT_EQ(Text(29), L"The instrument is not responding. Check that the instrument is powered on and connected to "
                        L"the correct port.");
    EXPECT_EQ(Text(30), L"Position the UV Adjustment Tile, close the shoe and hold.\nThen click 'OK'.");
    EXPECT_EQ(Text(26), L"Sending profile\u2026");
    // Placeholders come back unfilled, so formatting is left to the caller.
    EXPECT_EQ(Text(25), L"Calibration Error: code %02X");
    EXPECT_EQ(Text(82), L"Average of 5");
    EXPECT_EQ(Text(87), L"Average of 6");
}

TEST(StringTable, IdsWithoutAnEntryHaveNone) {
    // The ids have gaps: 77 has no entry although 30 and 82 do, so a caller must expect null
    // between valid ids too.
    for (int id : {-1, 0, 1, 16, 77, 91, 65535}) EXPECT_EQ(StringTableText(id), nullptr) << id;
}

}  // namespace
