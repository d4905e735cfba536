// The commands that define a standard's reflectances and tolerances on the instrument.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "jobs/standard_commands.h"

namespace {

using Commands = std::vector<std::string>;

// This model knows a single geometry, which is why records and reflectances for SPEX are left out
// in the tests below.
const std::map<std::string, unsigned char> kOneAngle = {{"SPIN", 0}};
const std::map<std::string, unsigned char> kIllumObs = {{"D65/10", 9}, {"A/2", 0}};
const std::map<std::string, std::string> kKinds = {{"L*A*B*", "dLab"}, {"LAB", "dHunterLab"}, {"L*C*H*", "dLCH"},
                                                   {"DE*", "dELab"},   {"DECMC", "dEcmc"},   {"DE94", "dE94"},
                                                   {"DE00", "dE2000"}};
const StandardUploadMaps kMaps{kOneAngle, kIllumObs, kKinds, 31};

// Fills only the limits given, and the others keep the record's defaults. What a position means
// depends on the type, as the cases below show.
ToleranceRecord Record(const char* type, std::vector<float> limits, const char* geometry = "SPIN",
                       const char* illumObs = "D65/10") {
    ToleranceRecord r;
    CopyField(r.type, type);
    CopyField(r.geometry, geometry);
    CopyField(r.illumObs, illumObs);
    for (size_t i = 0; i < limits.size(); ++i) r.limits[i] = limits[i];
    return r;
}

Commands For(std::vector<ToleranceRecord> records) {
    SpectroReference s;
    // The count tells how many entries of the fixed array are in use, so it has to match the
    // copies made below.
    s.toleranceCount = static_cast<int>(records.size());
    for (size_t i = 0; i < records.size(); ++i) s.tolerances[i] = records[i];
    return ToleranceCommands(s, kMaps);
}

// For the three-part kinds, limits 0 to 2 are the highs and 3 to 5 the lows. Lows that mirror the
// highs, such as 1.5 and -1.5, give Asymmetric 0 and no Low command, while 1.0 against -0.5 gives
// 1 and a Low command. NAN equals nothing, so it can never mirror a high. The single-number kinds
// keep their limit in different places: the first for DE*, the third for DECMC (0.9) and the
// fourth for DE94 (1.2), where the numbers before it go out as Coef. Enable comes last in each
// sequence.
TEST(StandardCommands, ToleranceKinds) {
    struct Case {
        const char* what;
        ToleranceRecord record;
        Commands expected;
    } cases[] = {
        {"symmetric L*a*b*",
         Record("L*A*B*", {1.0f, 1.5f, 2.0f, -1.0f, -1.5f, -2.0f}),
         {"Standard Set Tolerance Type 1 dLab", "Standard Set Tolerance Geometry 1 SPIN",
          "Standard Set Tolerance IllumObs 1 D65/10", "Standard Set Tolerance High 1 1.000000 1.500000 2.000000",
          "Standard Set Tolerance Asymmetric 1 0", "Standard Set Tolerance Enable 1"}},
        {"asymmetric L*C*h*",
         Record("L*C*H*", {1.0f, 1.5f, 2.0f, -0.5f, -1.5f, -2.0f}),
         {"Standard Set Tolerance Type 1 dLCH", "Standard Set Tolerance Geometry 1 SPIN",
          "Standard Set Tolerance IllumObs 1 D65/10", "Standard Set Tolerance High 1 1.000000 1.500000 2.000000",
          "Standard Set Tolerance Asymmetric 1 1", "Standard Set Tolerance Low 1 -0.500000 -1.500000 -2.000000",
          "Standard Set Tolerance Enable 1"}},
        {"a limit that is no number counts as asymmetric",
         Record("LAB", {1.0f, 1.0f, 1.0f, NAN, -1.0f, -1.0f}),
         {"Standard Set Tolerance Type 1 dHunterLab", "Standard Set Tolerance Geometry 1 SPIN",
          "Standard Set Tolerance IllumObs 1 D65/10", "Standard Set Tolerance High 1 1.000000 1.000000 1.000000",
          "Standard Set Tolerance Asymmetric 1 1", "Standard Set Tolerance Low 1 nan -1.000000 -1.000000",
          "Standard Set Tolerance Enable 1"}},
        {"dE*", Record("DE*", {0.8f}),
         {"Standard Set Tolerance Type 1 dELab", "Standard Set Tolerance Geometry 1 SPIN",
          "Standard Set Tolerance IllumObs 1 D65/10", "Standard Set Tolerance High 1 0.800000 0 0",
          "Standard Set Tolerance Asymmetric 1 0", "Standard Set Tolerance Enable 1"}},
        {"dEcmc", Record("DECMC", {2.0f, 1.0f, 0.9f}, "SPIN", "A/2"),
         {"Standard Set Tolerance Type 1 dEcmc", "Standard Set Tolerance Geometry 1 SPIN",
          "Standard Set Tolerance IllumObs 1 A/2", "Standard Set Tolerance High 1 0.900000 0 0",
          "Standard Set Tolerance Asymmetric 1 0", "Standard Set Tolerance Coef 1 2.000000 1.000000 0 0 0",
          "Standard Set Tolerance Enable 1"}},
        {"dE94 takes the fourth number as its limit", Record("DE94", {1.0f, 1.0f, 1.0f, 1.2f}),
         {"Standard Set Tolerance Type 1 dE94", "Standard Set Tolerance Geometry 1 SPIN",
          "Standard Set Tolerance IllumObs 1 D65/10", "Standard Set Tolerance High 1 1.200000 0 0",
          "Standard Set Tolerance Asymmetric 1 0", "Standard Set Tolerance Coef 1 1.000000 1.000000 1.000000 0 0",
          "Standard Set Tolerance Enable 1"}},
        {"unknown type", Record("DSI", {1.0f}), {}},
        {"geometry the model lacks", Record("DE*", {1.0f}, "SPEX"), {}},
        {"unknown illuminant/observer", Record("DE*", {1.0f}, "SPIN", "D65"), {}},
    };
    // Each record is sent alone, so its slot is 1. An empty list means that a refused record sends
    // nothing at all, not a sequence broken off halfway.
    for (const Case& c : cases) EXPECT_EQ(For({c.record}), c.expected) << c.what;
}

TEST(StandardCommands, SkippedRecordsTakeNoSlotAndSixAreSent) {
    // The first record names an unknown illuminant and observer, so it must be skipped without
    // using up slot 1.
    std::vector<ToleranceRecord> records = {Record("DE*", {1.0f}, "SPIN", "D99/2")};
    // The limit equals the loop index, so a High command shows which record landed in which slot.
    for (int i = 0; i < 8; ++i) records.push_back(Record("DE*", {float(i)}));
    ASSERT_EQ(records.size(), 9u);
    SpectroReference s;
    s.toleranceCount = 9;
    for (size_t i = 0; i < records.size(); ++i) s.tolerances[i] = records[i];
    Commands commands = ToleranceCommands(s, kMaps);
    // Six slots are filled, and a DE* record takes six commands: Type, Geometry, IllumObs, High,
    // Asymmetric and Enable.
    ASSERT_EQ(commands.size(), 6u * 6);
    // Index 3 is the High command of slot 1. Its limit 0 belongs to the first valid record, so the
    // skipped one left no hole.
    EXPECT_EQ(commands[3], "Standard Set Tolerance High 1 0.000000 0 0");
    EXPECT_EQ(commands.back(), "Standard Set Tolerance Enable 6");
    // Third from the end is the High command of slot 6, with limit 5. The records with limits 6
    // and 7 found no slot and were dropped.
    EXPECT_EQ(commands[commands.size() - 3], "Standard Set Tolerance High 6 5.000000 0 0");
}

TEST(StandardCommands, ReflectancesOfTheModelsAngles) {
    SpectroReference s;
    CopyField(s.angleNames[0], "SPIN");
    // SPEX is in use here but missing from the model's map, so it gives no command. Name 2 stays
    // empty and ends the list.
    CopyField(s.angleNames[1], "SPEX");
    CopyField(s.angleNames[3], "SPIN");  // after the gap: not in use
    // Multiples of 0.25 are exact in float and in double, so the text built below matches digit
    // for digit.
    for (int w = 0; w < 31; ++w) s.reflectances[0][w] = 0.25f * w;
    Commands commands = ReflectanceCommands(s, kMaps);
    ASSERT_EQ(commands.size(), 1u);
    std::string expected = "Standard Set Refl SPIN";
    for (int w = 0; w < 31; ++w) {
        char n[32];
        snprintf(n, sizeof n, " %f", 0.25 * w);
        expected += n;
    }
    EXPECT_EQ(commands[0], expected);
    // With no angle names set there is nothing to send, and the result is empty instead of a
    // command without values.
    SpectroReference none;
    EXPECT_TRUE(ReflectanceCommands(none, kMaps).empty());
}

}  // namespace
