// RC4 against the published test vectors (RFC 6229), and the backup key text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/backup_key.h"
#include "files/rc4.h"

namespace {

// Checks the cipher against known keystreams and as its own inverse, then the key text built from
// serial, model and version. Bytes and Key turn the hex of the tables into the binary forms the
// cipher and the comparisons need.
std::vector<unsigned char> Bytes(const std::string& hex) {
    std::vector<unsigned char> out;
    // Two digits make one byte, so "0102" gives 1 and 2; a last odd digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Key(const std::string& hex) {
    std::vector<unsigned char> bytes = Bytes(hex);
    return std::string(bytes.begin(), bytes.end());
}

// Keystream bytes at the given offsets, from the RFC's tables.
TEST(Rc4, MatchesPublishedKeystream) {
    struct Case {
        const char* key;
        std::size_t offset;
        const char* stream;
    } cases[] = {
        {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
        {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
        {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
        {"833222772a", 0, "80ad97bdc973df8a2e879e92a497efda"},
        {"833222772a", 16, "20f060c2f2e5126501d3d4fea10d5fc0"},
        {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
    };
    for (const Case& c : cases) {
        // Enciphering zeros yields the keystream itself.
        std::vector<unsigned char> buffer(c.offset + 16, 0);
        // The stream can only be reached from its start, so offset 240 enciphers 256 bytes and the
        // last 16 are compared.
        EXPECT_EQ(Rc4Crypt(Key(c.key), buffer.data(), buffer.size()), buffer.size());
        std::vector<unsigned char> got(buffer.begin() + static_cast<long>(c.offset), buffer.end());
        EXPECT_EQ(got, Bytes(c.stream)) << c.key << " at " << c.offset;
    }
}

TEST(Rc4, SameCallDeciphersAndEmptyKeyChangesNothing) {
    // The space after \x04 ends the hex escape; a letter such as "a" directly behind it would be
    // taken as another digit.
    const std::string plain = "PK\x03\x04 an archive's first bytes";
    std::string text = plain;
    auto* data = reinterpret_cast<unsigned char*>(&text[0]);
    Rc4Crypt("1234567#ZUZ#2.10#", data, text.size());
    EXPECT_NE(text, plain);
    Rc4Crypt("1234567#ZUZ#2.10#", data, text.size());
    EXPECT_EQ(text, plain);
    Rc4Crypt("", data, text.size());
    EXPECT_EQ(text, plain);
}

// The model part is at most three characters from the seventh on: "Zu47VE+ZUZ" gives "+ZU",
// "Zu47VE+Z" gives "+Z", and "Zu47VE" gives nothing but still keeps its separator. The version is
// written with two decimals, so 2.1 becomes 2.10.
TEST(BackupKey, SerialModelPartAndVersionEachFollowedBySeparator) {
    struct Case {
        const char* serial;
        const char* model;
        double version;
        const char* key;
    } cases[] = {
        {"1234567", "Zu47VE+ZUZ", 2.1, "1234567#+ZU#2.10#"},
        {"1234567", "Zu47VE+Z", 2.1, "1234567#+Z#2.10#"},
        {"1234567", "Zu47VE", 2.1, "1234567##2.10#"},
        {"", "", 0.0, "##0.00#"},
        {"99", "Zu47VE+ZUZ", 12.345, "99#+ZU#12.35#"},
    };
    for (const Case& c : cases) EXPECT_EQ(BackupKeyText(c.serial, c.model, c.version), c.key) << c.model;
}

// Each comparison changes one input. The versions differ in the second decimal and the models in
// the seventh character, both of which reach the key.
TEST(BackupKey, AnotherInstrumentOrFirmwareGivesAnotherKey) {
    const std::string key = BackupKeyText("1234567", "Zu47VE+ZUZ", 2.10);
    EXPECT_NE(key, BackupKeyText("1234568", "Zu47VE+ZUZ", 2.10));
    EXPECT_NE(key, BackupKeyText("1234567", "Zu47VE+ZUZ", 2.11));
    EXPECT_NE(key, BackupKeyText("1234567", "Zu47VE-ZUZ", 2.10));
}

}  // namespace
