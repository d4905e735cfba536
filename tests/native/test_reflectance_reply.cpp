#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "control/reflectance_reply.h"

namespace {

std::string Values(int n, const char* word) {
    std::string text;
    // Each word brings its own leading blank, so the list can be appended straight to "Meas 0x0".
    for (int i = 0; i < n; ++i) text += std::string(" ") + word;
    return text;
}

}  // namespace

TEST(SpectralReply, ReadsThirtyOneValuesAfterEchoAndStatus) {
    std::string reply = "Meas 0x0";
    for (int i = 0; i < 31; ++i) reply += "  " + std::to_string(20 + i) + ".25";
    float values[31] = {};
    ASSERT_EQ(ParseSpectralValues(reply, values, 31), 31);
    EXPECT_FLOAT_EQ(values[0], 20.25f);
    EXPECT_FLOAT_EQ(values[30], 50.25f);
}

TEST(SpectralReply, StopsAtTheCountAndReportsShortReplies) {
    struct Case {
        std::string reply;
        int read;
    };
    const Case cases[] = {
        {"Meas 0x0" + Values(40, "1.5"), 31},
        {"Meas 0x0" + Values(30, "1.5"), 30},
        {"Meas 0x0", 0},
        {"Meas", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        float values[31] = {};
        // Forty values still return 31, the size of the array passed in; a reply that ends early
        // returns what it had, down to 0.
        EXPECT_EQ(ParseSpectralValues(c.reply, values, 31), c.read) << c.reply;
    }
}

// The bad word uses up a slot, so 2.5 stays in values[2]. Starting from 9 shows that the 0 was
// really written.
TEST(SpectralReply, AWordThatIsNoNumberGivesZero) {
    float values[3] = {9, 9, 9};
    ASSERT_EQ(ParseSpectralValues("Meas 0x0 1.5 abc 2.5", values, 3), 3);
    EXPECT_FLOAT_EQ(values[0], 1.5f);
    EXPECT_FLOAT_EQ(values[1], 0.0f);
    EXPECT_FLOAT_EQ(values[2], 2.5f);
}

// Beyond the float range is no value for the host: it reads as a word that is no number.
TEST(SpectralReply, AValueNoFloatHoldsGivesZero) {
    const struct {
        const char* word;
        float value;
    } cases[] = {
        {"1e40", 0.0f}, {"3.5e38", 0.0f}, {"-1e40", 0.0f}, {"-3.5e38", 0.0f}, {"1e400", 0.0f},
        {"3.4e38", 3.4e38f}, {"-3.4e38", -3.4e38f}, {"1e-50", 0.0f}, {"12.5", 12.5f},
    };
    for (const auto& c : cases) {
        float values[2] = {9, 9};
        ASSERT_EQ(ParseSpectralValues(std::string("Meas 0x0 ") + c.word + " 1.5", values, 2), 2) << c.word;
        EXPECT_EQ(values[0], c.value) << c.word;
        EXPECT_FLOAT_EQ(values[1], 1.5f) << c.word;
    }
}

// A host that set a comma locale must still get the instrument's decimal points.
TEST(SpectralReply, ReadsThePointWhateverTheLocale) {
    // Returns null where this locale is not installed; the reading must then hold in the current
    // locale.
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    float values[1] = {};
    ASSERT_EQ(ParseSpectralValues("Meas 0x0 12.75", values, 1), 1);
    EXPECT_FLOAT_EQ(values[0], 12.75f);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    if (set) std::setlocale(LC_NUMERIC, "C");
}
