// The profile file's layout, its lengths checked against the bytes read, and the
// commands that carry it to the instrument.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/profile_file.h"
#include "tests/support/profile_fixture.h"

namespace {

using profiletest::Put32;

// Every entry tells where it came from: set * 1000 + table * 100 + entry, so a value
// read from the wrong place shows.
std::vector<unsigned char> MakeProfile(std::size_t size, std::uint32_t first, std::uint32_t second, float version,
                                       double created) {
    // For example, set 1, table 2, entry 34 holds 1000 + 200 + 34 = 1234.
    return profiletest::MakeProfile(size, first, second, version, created, [](int set, int table, int entry) {
        return set * 1000.0f + table * 100.0f + entry;
    });
}

// An OLE date counts days from 30 December 1899, and the fraction is the time of day, so .5 is
// noon.
constexpr double kNoon1Jan2016 = 42370.5;

TEST(ProfileFile, ReadsTheTablesOfBothSets) {
    // The two lengths shift what follows them. 7 and 11 are odd, so the tables are also read from
    // places that are not multiples of four.
    for (std::uint32_t first : {0u, 7u}) {
        for (std::uint32_t second : {0u, 11u}) {
            // The file grows by both lengths, which keeps the shifted tables inside the data.
            const std::vector<unsigned char> file = MakeProfile(1656 + first + second, first, second, 1.5f, 1.0);
            ProfileData profile;
            ASSERT_EQ(ParseProfile(file.data(), file.size(), profile), ProfileParse::Ok) << first << " " << second;
            EXPECT_FLOAT_EQ(profile.version, 1.5f);
            EXPECT_DOUBLE_EQ(profile.created, 1.0);
            for (int set = 0; set < 2; ++set)
                for (int table = 0; table < kProfileTableCount; ++table) {
                    // The 31 values kept per table are entries 4 to 34 of the file's table.
                    EXPECT_FLOAT_EQ(profile.tables[set][table][0], set * 1000.0f + table * 100.0f + 4);
                    EXPECT_FLOAT_EQ(profile.tables[set][table][30], set * 1000.0f + table * 100.0f + 34);
                }
        }
    }
}

// With both lengths 0 the tables end at byte 1633, although 1656 bytes are required. That leaves
// 23 bytes of shift in the smallest file, and 3000 - 1633 = 1367 in a longer one, since bytes past
// 3000 do not count.
TEST(ProfileFile, RefusesShortFilesAndLengthsBeyondTheData) {
    struct Case {
        const char* what;
        std::size_t size;
        std::uint32_t first, second;
        ProfileParse result;
    } cases[] = {
        {"exactly the minimum", 1656, 0, 0, ProfileParse::Ok},
        {"one byte short", 1655, 0, 0, ProfileParse::TooShort},
        {"tables end at the last byte", 1656, 23, 0, ProfileParse::Ok},
        {"tables one byte past the end", 1656, 24, 0, ProfileParse::BadLength},
        {"second length past the end", 1656, 0, 24, ProfileParse::BadLength},
        {"negative first length", 1656, 0xFFFFFFF0u, 0, ProfileParse::BadLength},
        {"negative second length", 1656, 0, 0x80000000u, ProfileParse::BadLength},
        {"huge first length", 1656, 0x7FFFFFFFu, 0, ProfileParse::BadLength},
        {"only 3000 bytes count", 4000, 1367, 0, ProfileParse::Ok},
        {"tables beyond the 3000th byte", 4000, 1368, 0, ProfileParse::BadLength},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> file(c.size, 0);
        Put32(file, 16, c.first);
        // The second length comes after the first block, so its place depends on the first length.
        // The guard keeps the four bytes inside the buffer when that length is huge.
        if (c.first < c.size - 33) Put32(file, 29 + c.first, c.second);
        ProfileData profile;
        EXPECT_EQ(ParseProfile(file.data(), file.size(), profile), c.result) << c.what;
    }
}

// The fields are month, day, two-digit year, hour, minute and second. Before day 0 the fraction
// still runs forward: -1.25 is one day back, at 06:00. Seconds are rounded, and 86399.9 of them
// carry into the next day. Values out of range and NaN are refused.
TEST(ProfileFile, CalendarFieldsOfTheCreationTime) {
    struct Case {
        double date;
        bool ok;
        int fields[6];
    } cases[] = {
        {kNoon1Jan2016, true, {1, 1, 16, 12, 0, 0}},
        {0.0, true, {12, 30, 99, 0, 0, 0}},
        {-1.25, true, {12, 29, 99, 6, 0, 0}},
        {2.0 + 86399.9 / 86400.0, true, {1, 2, 0, 0, 0, 0}},
        {45000.0 + 3723.0 / 86400.0, true, {3, 15, 23, 1, 2, 3}},
        {2958465.999, true, {12, 31, 99, 23, 58, 34}},
        {1e300, false, {}},
        {-1e9, false, {}},
        {0.0 / 0.0, false, {}},
    };
    for (const Case& c : cases) {
        int fields[6] = {};
        ASSERT_EQ(OleDateFields(c.date, fields), c.ok) << c.date;
        if (!c.ok) continue;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(fields[i], c.fields[i]) << c.date << " field " << i;
    }
}

// Version and creation time come first, then five tables, each sent for the first name and then
// the second.
TEST(ProfileFile, CommandsInTheirOrderWithTheirFormats) {
    const std::vector<unsigned char> file = MakeProfile(1656, 0, 0, 1.5f, kNoon1Jan2016);
    ProfileData profile;
    ASSERT_EQ(ParseProfile(file.data(), file.size(), profile), ProfileParse::Ok);
    const std::vector<std::string> commands = ProfileCommands(profile, "SPIN", "SPEX");
    ASSERT_EQ(commands.size(), 12u);
    EXPECT_EQ(commands[0], "Vadaveda set version 1.50");
    EXPECT_EQ(commands[1], "Vadaveda set WhenCreated 01 01 16 12 00 00");
    const char* heads[] = {"SPIN White",  "SPEX White", "SPIN Wavelength", "SPEX Wavelength", "SPIN Linear",
                           "SPEX Linear", "SPIN Dark",  "SPEX Dark",       "SPIN Bandwidth",  "SPEX Bandwidth"};
    for (int i = 0; i < 10; ++i) {
        const std::string& command = commands[2 + i];
        EXPECT_EQ(command.rfind(std::string("Vadaveda set ") + heads[i] + " ", 0), 0u) << command;
        std::size_t numbers = 0;
        // Counts blanks: three between the four leading words and one before each of the 31
        // values, so a trailing blank would fail too.
        for (std::size_t at = command.find(' '); at != std::string::npos; at = command.find(' ', at + 1)) ++numbers;
        EXPECT_EQ(numbers, 3u + 31u) << command;
    }
    // Set 0 is the second group of the file; its White table starts at entry 4.
    EXPECT_NE(commands[2].find("White 4.00000 5.00000 "), std::string::npos) << commands[2];
    EXPECT_NE(commands[3].find("White 1004.00000 "), std::string::npos) << commands[3];
    // The last value of the last table: set 1, table 4, entry 34, or 1000 + 400 + 34.
    EXPECT_NE(commands[11].find(" 1434.00000"), std::string::npos) << commands[11];

    // A date that cannot be converted does not drop the command; its six fields are sent as -1.
    profile.created = 1e300;
    EXPECT_EQ(ProfileCommands(profile, "SPIN", "SPEX")[1], "Vadaveda set WhenCreated -1 -1 -1 -1 -1 -1");
}

}  // namespace
