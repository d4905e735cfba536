// The portable text helpers: case, tokens, "\u" escapes, language-file escapes, safe bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_util.h"

namespace {

using Tokens = std::vector<std::string>;

// Length counts, so a trailing blank breaks equality but not the prefix test. The prefix test runs
// one way only: "ACCESS 1234" starts with "access", but "acc" does not.
TEST(TextUtil, ComparisonsIgnoreCaseOnly) {
    struct Case {
        const char* text;
        const char* other;
        bool equal;
        bool startsWith;  // text starts with other
    } cases[] = {
        {"zu47ve+zuz", "Zu47VE+ZUZ", true, true},
        {"DM47UV", "Zu47VE+ZUZ", false, false},
        {"Zu47VE+ZUZ ", "Zu47VE+ZUZ", false, true},
        {"ACCESS 1234", "access", false, true},
        {"acc", "access", false, false},
        {"", "", true, true},
        {"\xC4", "\xE4", false, false},  // only A-Z and a-z change case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoringCase(c.text, c.other), c.equal) << c.text << " / " << c.other;
        EXPECT_EQ(StartsWithIgnoringCase(c.text, c.other), c.startsWith) << c.text << " / " << c.other;
    }
    EXPECT_EQ(ToLower("Dize_4711 AB"), "dize_4711 ab");
    EXPECT_EQ(ToUpper("dm47uv_x"), "DM47UV_X");
}

// The delimiters are a set of single characters, not one separator text: " ," splits at a blank
// and at a comma. With no delimiters the whole text is one token, while an empty text gives none.
TEST(TextUtil, SplitStringDropsEmptyTokens) {
    struct Case {
        const char* text;
        const char* delimiters;
        Tokens tokens;
    } cases[] = {
        {"White;Black;;UV1", ";", {"White", "Black", "UV1"}},
        {";;White;", ";", {"White"}},
        {"White", ";", {"White"}},
        {"", ";", {}},
        {";;;", ";", {}},
        {"a b,,c", " ,", {"a", "b", "c"}},
        {"a;b", "", {"a;b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitString(c.text, c.delimiters), c.tokens) << c.text;
}

TEST(TextUtil, UnescapeToWideTakesExactlyFourHexDigits) {
    struct Case {
        std::string text;
        std::wstring wide;
    } cases[] = {
        {"Caf\\u00E9", L"Caf\u00E9"},
        {"Caf\\u00e9", L"Caf\u00E9"},
        {"\\u00E9F", L"\u00E9F"},
        {"\\u4E2D\\u6587.qjb", L"\u4E2D\u6587.qjb"},
        {"\\uFFFF", std::wstring(1, static_cast<wchar_t>(0xFFFF))},
        {"\\u00E", L"\\u00E"},
        {"\\u00Ez", L"\\u00Ez"},
        {"\\U00E9", L"\\U00E9"},
        {"\\\\u0041", L"\\A"},
        {"C:\\Jobs\\uv.qjb", L"C:\\Jobs\\uv.qjb"},
        {"Caf\xE9", L"Caf\u00E9"},
        {"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(UnescapeToWide(c.text), c.wide) << c.text;
    // Nine characters shrink to four, as the six of the escape become one.
    EXPECT_EQ(UnescapeToWide("Caf\\u00E9").size(), 4u);
}

// Only n, r and t after a backslash are replaced. Before other letters the backslash stays, which
// keeps a path like C:\Daten\x whole.
TEST(TextUtil, LanguageFileEscapesBecomeControlCharacters) {
    struct Case {
        std::wstring value;
        std::wstring text;
    } cases[] = {
        {L"Zeile eins\\nZeile zwei", L"Zeile eins\nZeile zwei"},
        {L"a\\tb\\rc", L"a\tb\rc"},
        {L"\\n\\n", L"\n\n"},
        {L"C:\\Daten\\x", L"C:\\Daten\\x"},
        {L"kein Escape", L"kein Escape"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandControlEscapes(c.value), c.text);
}

// Control bytes below 0x20, the question mark and bytes from 0x80 up each become one underscore,
// so the length stays the same. Blank, tilde and 0x7F pass. The first literal is split because a
// hex escape would otherwise swallow the C.
TEST(TextUtil, UnsafeNarrowBytesBecomeUnderscores) {
    struct Case {
        std::string text;
        std::string safe;
    } cases[] = {
        {"A?B\x07" "C", "A_B_C"},
        {"Caf\xE9", "Caf_"},
        {"\x80\xFF\x1F\t\n", "_____"},
        {" ~\x7F", " ~\x7F"},
        {"Job 1", "Job 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceUnsafeNarrowBytes(c.text), c.safe) << c.text;
}

}  // namespace
