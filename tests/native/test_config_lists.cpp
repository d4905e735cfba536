#include "dialogs/config_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/setting_names.h"

namespace {

using Entries = std::vector<std::string>;

// The boxes at these positions checked, each showing its English text.
std::vector<CheckedBox> Boxes(std::initializer_list<int> positions) {
    static const char* const kTexts[] = {"Pass/Fail", "L*a*b*", "L*C*h",   "XYZ",      "Yxy",       "L*u*v*", "Lab",
                                         "Reflectance", "Munsell", "Gray Scale", "YI98", "YI73",     "YI1925", "WI98",
                                         "WI73",      "WI Berger", "WI Hunter", "WI Stensby", "WI Taube", "MI", "MI6172",
                                         "Gloss",     "dE*",    "dEcmc",   "dE00",     "dE94"};
    std::vector<CheckedBox> boxes;
    for (int p : positions) boxes.push_back({p, kTexts[p]});
    return boxes;
}

TEST(ConfigLists, ColorSpaceEntriesFollowTheBoxes) {
    const struct {
        std::vector<CheckedBox> boxes;
        Entries entries;
    } cases[] = {
        // The stored default: L*a*b* and L*C*h, each followed by its difference form.
        {Boxes({1, 2}), {"L*a*b*", "dL*a*b*", "L*C*h", "dL*C*h"}},
        // The plain difference adds nothing; the other differences stand as they are.
        {Boxes({22, 23, 24, 25}), {"dEcmc", "dE00", "dE94"}},
        // Pass/Fail, Munsell, Gray Scale and the last ones have no difference form.
        {Boxes({0, 8, 9, 18, 19, 21}), {"Pass/Fail", "Munsell", "Gray Scale", "WI Taube", "dWI Taube", "MI", "Gloss"}},
        {Boxes({}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorSpaceEntries(c.boxes), c.entries);
    // Every difference form the list can hold is a display name of its own.
    for (const std::string& entry : ColorSpaceEntries(Boxes({1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18})))
        EXPECT_NE(ColorSpaceIndex(entry.c_str()), 0) << entry;
}

TEST(ConfigLists, FindingEntriesAgain) {
    const Entries list = {"L*a*b*", "dL*a*b*", "L*C*h", "dL*C*h"};
    EXPECT_EQ(EntryStartingWith(list, "L*C*h"), 2);
    EXPECT_EQ(EntryStartingWith(list, "dL"), 1);
    EXPECT_EQ(EntryStartingWith(list, ""), 0);
    EXPECT_EQ(EntryStartingWith(list, "XYZ"), 0);
    EXPECT_EQ(EntryStartingWith({}, "XYZ"), 0);
    // The stored colour space 23 ("dL*C*H") finds its entry whatever the letter case.
    EXPECT_EQ(EntryEqualNoCase(list, ColorSpaceNames[23]), 3);
    EXPECT_EQ(EntryEqualNoCase(list, "d65/10"), -1);
    EXPECT_EQ(EntryEqualNoCase({"A/10", "D65/10"}, "d65/10"), 1);
}

TEST(ConfigLists, InstrumentTextsAreBounded) {
    EXPECT_EQ(TransformEntries("OFF;Cyan;;Magenta"), (Entries{"OFF", "Cyan", "Magenta"}));
    EXPECT_EQ(TransformEntries(""), Entries{});

    const std::string longName(5000, 'T');
    std::string many = "OFF";
    for (int i = 0; i < 500; ++i) many += ";" + longName;
    const Entries transforms = TransformEntries(many);
    ASSERT_EQ(transforms.size(), kMaxListEntries);
    EXPECT_EQ(transforms[0], "OFF");
    for (const std::string& t : transforms) EXPECT_LE(t.size(), kMaxTransformName);

    std::vector<std::string> names = {"Dize-1", "", "Dize-1", std::string(1000, 'D')};
    for (int i = 0; i < 200; ++i) names.push_back("Dize-" + std::to_string(i + 100));
    const Entries devices = DeviceEntries(names);
    ASSERT_EQ(devices.size(), kMaxListEntries);
    EXPECT_EQ(devices[0], "Dize-1");
    EXPECT_EQ(devices[1], std::string(kMaxDeviceName, 'D'));
    EXPECT_EQ(devices[2], "Dize-100");
}

TEST(ConfigLists, FlagsAndTarget) {
    EXPECT_EQ(FlagText({false, true, true, false}), "0110");
    EXPECT_TRUE(FlagSet("011", 1));
    EXPECT_FALSE(FlagSet("011", 0));
    EXPECT_FALSE(FlagSet("011", 25));  // a short stored text reads as unchecked past its end

    const struct {
        const char* payload;
        const char* shown;
    } targets[] = {{"95.5", "95.50"}, {" 120", "120.00"}, {"abc", "0.00"}, {"", "0.00"}, {"1e300", "1e+300"},
                   {"12.125", "12.12"}, {"97,5", "97.00"}};
    for (const auto& t : targets) EXPECT_EQ(TargetText(t.payload), t.shown) << t.payload;
}

}  // namespace
