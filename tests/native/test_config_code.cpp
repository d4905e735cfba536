#include "control/config_code.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kFull197 = "M0.A1.S0.B0.T1.P2.C1.I9.H0.U0.N1";

TEST(ConfigCode, Merge) {
    const struct {
        int model;
        const char* code;
        const char* other;  // null: no second code
        const char* merged;
    } cases[] = {
        // A given item replaces the stored one; the rest of the stored code stays.
        {197, "T2", kFull197, "M0.A1.S0.B0.T2.P2.C1.I9.H0.U0.N1"},
        // Out of range in the given code gives the default, not the stored value.
        {197, "C50", "C3", "M0.A1.S0.B0.T0.P2.C1.I9.H0.U0.N1"},
        // Items the model's form lacks are dropped; stored B and N stay.
        {158, "M1.A4.S1.C5.T3", "M0.B2.T0.N0", "M1.B2.T3.N0"},
        {134, "U3", "M0.B2.T1.N0.U0", "M0.B2.T1.N0.U3"},
        {128, "U3.B1", "M0.B2.T1.N0", "M0.B1.T1.N0"},
        // No form for the model: nothing is stored.
        {1373, "M1", "M0.B2.T1.N0", ""},
        {42, "B1", nullptr, ""},
        // Lower-case letters are no items: the stored code comes back normalised.
        {197, "hideui", kFull197, kFull197},
        // Nothing anywhere: every default.
        {197, "", nullptr, "M0.A1.S0.B0.T0.P2.C1.I9.H0.U0.N1"},
        // The model's default code has fewer items than its form.
        {197, "", "M0.B2.T1.N0.S0", "M0.A1.S0.B2.T1.P2.C1.I9.H0.U0.N0"},
        // Range edges: A 1..8, I 0..16, C 0..41; -1 and a stored bad value become defaults.
        {197, "A8.I16.C41", nullptr, "M0.A8.S0.B0.T0.P2.C41.I16.H0.U0.N1"},
        {197, "A0.I17.C42", nullptr, "M0.A1.S0.B0.T0.P2.C1.I9.H0.U0.N1"},
        {197, "A-1.B3.P4.N2", "A5.B1.P1.N0", "M0.A1.S0.B0.T0.P2.C1.I9.H0.U0.N1"},
        {197, "", "A-3.B7", "M0.A1.S0.B0.T0.P2.C1.I9.H0.U0.N1"},
        // Empty items, a letter twice (last wins), unknown letters, a sign, no digits.
        {197, "..B1..B2.X7.Q.", nullptr, "M0.A1.S0.B2.T0.P2.C1.I9.H0.U0.N1"},
        {197, "B+1.H", "H1", "M0.A1.S0.B1.T0.P2.C1.I9.H0.U0.N1"},
        {197, "C99999999999999999999", "C5", "M0.A1.S0.B0.T0.P2.C1.I9.H0.U0.N1"},
    };
    for (const auto& c : cases) {
        ConfigCode code = c.code;
        MergeConfigCode(c.model, code, c.other);
        EXPECT_EQ(code, c.merged) << c.model << " " << c.code << " over " << (c.other ? c.other : "(null)");
    }
}

TEST(ConfigCode, FormatWritesTheModelsFormWithSigns) {
    ConfigItems items;  // all -1
    EXPECT_EQ(FormatConfigCode(197, items), "M-1.A-1.S-1.B-1.T-1.P-1.C-1.I-1.H-1.U-1.N-1");
    items = {3, 1, 1, 2, 0, 1, 5, 7, 1, 2, 0};  // A S M B T P C I H U N
    EXPECT_EQ(FormatConfigCode(497, items), "M1.A3.S1.B2.T0.P1.C5.I7.H1.U2.N0");
    EXPECT_EQ(FormatConfigCode(131, items), "M1.B2.T0.N0");
    EXPECT_EQ(FormatConfigCode(134, items), "M1.B2.T0.N0.U2");
    EXPECT_EQ(FormatConfigCode(1373, items), "");
}

TEST(ConfigCode, ParseWritesOnlyTheLettersPresent) {
    ConfigItems items;
    items.A = 4;
    items.C = 12;
    ParseConfigCode("B2.x9.T-1.C", items);
    EXPECT_EQ(items.A, 4);
    EXPECT_EQ(items.B, 2);
    EXPECT_EQ(items.T, -1);
    EXPECT_EQ(items.C, 0);
    EXPECT_EQ(items.N, -1);
}

TEST(ConfigCode, ParseReadsOnlyTheFirst99Characters) {
    ConfigItems inside;
    ParseConfigCode(std::string(97, '.') + "B2", inside);
    EXPECT_EQ(inside.B, 2);
    ConfigItems cut;
    ParseConfigCode(std::string(98, '.') + "B2", cut);
    EXPECT_EQ(cut.B, 0);  // the digit lies past the copy
    ConfigItems beyond;
    ParseConfigCode(std::string(99, '.') + "B2", beyond);
    EXPECT_EQ(beyond.B, -1);
}

TEST(ConfigCode, AppliedItemValueTakesAtMostTwoCharacters) {
    const struct {
        const char* item;
        int value;
    } cases[] = {
        {"C41", 41}, {"C100", 10}, {"C5", 5}, {"T-1", -1}, {"I-12", -1},
        {"C", 0},    {"Cx", 0},    {"N5", 5}, {"U3", 3}, {"C 12", 1}, {"C  5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ConfigItemValue(c.item), c.value) << c.item;
}

TEST(ConfigCode, TriggerModeMapsBothWays) {
    const int toInstrument[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {7, 7}, {-1, -1}};
    for (const auto& c : toInstrument) EXPECT_EQ(TriggerModeToInstrument(c[0]), c[1]) << c[0];
    const int fromInstrument[][2] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}, {9, 9}};
    for (const auto& c : fromInstrument) EXPECT_EQ(TriggerModeFromInstrument(c[0]), c[1]) << c[0];
    for (int t = 0; t < 4; ++t) EXPECT_EQ(TriggerModeFromInstrument(TriggerModeToInstrument(t)), t);
}

TEST(ConfigCode, ReplyNumberReadsTheLeadingDecimal) {
    EXPECT_EQ(ReplyNumber("3"), 3);
    EXPECT_EQ(ReplyNumber(" 12 more"), 12);
    EXPECT_EQ(ReplyNumber("-4"), -4);
    EXPECT_EQ(ReplyNumber("LAB"), 0);
    EXPECT_EQ(ReplyNumber(""), 0);
    EXPECT_EQ(ReplyNumber("99999999999999999999"), 2147483647);
}

}  // namespace
