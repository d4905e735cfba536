// Decoding the instrument's profile signature into report lines, and refusing
// signatures whose fields run past their end.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "interpreter/signature_report.h"

namespace {

// A field is a tag letter and its data. A and C hold seconds since 1970 as a signed 32-bit number,
// so 80000000 falls in 1901; E holds days, 4E20 being 20000. Gloss is in thousandths: 03E8 is
// 1000, shown as 1.000. W gives step, end and start: 0A, 2BC, 190 are 10, 700, 400.
TEST(SignatureReport, EachFieldGivesItsLine) {
    struct Case {
        std::string signature;
        std::string report;
    } cases[] = {
        {"A5A000000", "Measurement Date = 11/06/2017 06:24:00\r\n"},
        {"C80000000", "Creation Date = 12/13/1901 20:45:52\r\n"},
        {"E4E20", "Expiration Date = 10/04/2024 00:00:00\r\n"},
        {"G4", "Geometry = 4\r\n"},
        {"H03E8", "Vadaveda Gloss = 1.000\r\n"},
        {"J01f4", "Transform Gloss = 0.500\r\n"},
        {"L9abcdefgyzS5", "Cal Plaque ID = abcdefg\r\nUnknown ID = y\r\nUnknown ID = z\r\nStatus Code = 5\r\n"},
        {"L2XYZ", "Cal Plaque ID = XYZ\r\n"},
        {"M0Q", "Transform ID = Q\r\n"},
        {"N0AABCDEFGHIJK", "Instrument ID = ABCDEFGHIJK\r\n"},
        {"P12345678", "Profile Engine = 12345678\r\n"},
        {"R01ab", "Server ID = ab\r\n"},
        {"S5Q", "Status Code = 5\r\nUnknown ID = Q\r\n"},
        {"SF", "Status Code = 15\r\n"},
        {"T03abcd", "Tag Info = abc\r\n"},
        {"V2", "Version = 2\r\n"},
        {"W0A2BC190", "Wavelength Range = 400 to 700 (10nm)\r\n"},
        {"X7F", "CRC = 7F\r\n"},
        {"", ""},
        {"G1V3", "Geometry = 1\r\nVersion = 3\r\n"},
    };
    for (const Case& c : cases) {
        // A length is one less than the characters it covers: N0A takes 11. An L text stops at
        // seven, so y and z are read as unknown tags. T03 takes four characters but shows three.
        const std::optional<std::string> report = DecodeSignature(c.signature);
        ASSERT_TRUE(report.has_value()) << c.signature;
        EXPECT_EQ(*report, c.report) << c.signature;
    }
}

TEST(SignatureReport, RefusesFieldsPastTheEndAndNumbersThatAreNotHexadecimal) {
    const char* malformed[] = {
        "A1234", "C1234567G", "E12", "G", "V", "H03E", "J0x10", "L", "L9ABC", "LzAB", "M5AB", "N", "N1",
        "NFFA", "P1234567", "R0", "S", "Sg", "T05abc", "W0A2BC19", "W0A2BC1G0", "X7", "G1A",
    };
    // One bad field refuses the whole signature: "G1A" gives no report although G1 reads well.
    for (const char* signature : malformed) EXPECT_FALSE(DecodeSignature(signature).has_value()) << signature;
}

}  // namespace
