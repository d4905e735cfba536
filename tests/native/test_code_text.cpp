/*
 * Compares the text FormatCodeText returns with the expected wording, for codes in hex and decimal
 * and for texts that hold no usable conversion.
 */
#include <gtest/gtest.h>

#include "control/code_text.h"

// The width is a minimum, so -1 under %02X shows all eight digits, and a second conversion such as
// (%x) stays as written.
TEST(CodeText, TheFirstNumberConversionTakesTheCode) {
    struct Case {
        const wchar_t* text;
        int code;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"Calibration Error: code %02X", 2, L"Calibration Error: code 02"},
        {L"Calibration Error: code %02X", 0x9E, L"Calibration Error: code 9E"},
        {L"Calibration Error: code %02X", -1, L"Calibration Error: code FFFFFFFF"},
        {L"Fehler %d (%x)", 139, L"Fehler 139 (%x)"},
        {L"code %4u.", 7, L"code    7."},
        {L"100%% sure: %02x", 171, L"100% sure: ab"},
        {L"no number here", 5, L"no number here"},
        {L"ends in %", 5, L"ends in %"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCodeText(c.text, c.code), c.shown);
}

// A translation must not be able to make the driver read arguments it never passed.
TEST(CodeText, OtherConversionsStayAsText) {
    EXPECT_EQ(FormatCodeText(L"%s%s%s%n code %02X", 3), L"%s%s%s%n code 03");
    // The huge width is capped at 32 characters: 31 spaces and the digit.
    EXPECT_EQ(FormatCodeText(L"%999999999999X", 1), std::wstring(32 - 1, L' ') + L"1");
}
