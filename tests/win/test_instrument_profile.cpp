// "storeprofile" and "getsignature": a small profile file uploaded command by command,
// malformed files refused before anything is sent, and the signature raw and decoded.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/error_codes.h"
#include "interpreter/instrument_profile.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/driver_boxes.h"
#include "tests/win/interpreter_fixture.h"

namespace {

using profiletest::Put32;

// Version 1.5, created at noon on 1 January 2016, a first variable part of 5 bytes; each
// table entry is set * 100 + table * 10 + entry / 100, so a misplaced value shows.
std::vector<unsigned char> ProfileFixture() {
    return profiletest::MakeProfile(1700, 5, 0, 1.5f, 42370.5, [](int set, int table, int entry) {
        return set * 100.0f + table * 10.0f + entry / 100.0f;
    });
}

// Builds the expected line for one table with the same float arithmetic as the fixture, so
// rounding cannot differ. Entries 4 to 34 give 31 values; the first four table entries are not
// sent. SPEX Linear has set 1 and table 2, so its first value is 100 + 20 + 0.04, written "
// 120.04000".
std::string TableCommand(const char* set, const char* table, int setIndex, int tableIndex) {
    std::string command = std::string("Vadaveda set ") + set + " " + table;
    for (int entry = 4; entry <= 34; ++entry) {
        char value[32];
        snprintf(value, sizeof value, " %.5f", setIndex * 100.0f + tableIndex * 10.0f + entry / 100.0f);
        command += value;
    }
    return command;
}

class ProfileTest : public InterpreterTest {
protected:
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = InFolder(name);
        // Binary mode matters: text mode would turn a 0x0A byte of the profile into two bytes and
        // shift what follows.
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }
};

TEST_F(ProfileTest, StoreProfileSendsEveryTableThenStoresAndSwitchesProfilingOn) {
    const std::string path = Write("profile.bin", ProfileFixture());
    Commands expected{"Vadaveda set version 1.50", "Vadaveda set WhenCreated 01 01 16 12 00 00"};
    // The position in this array is the table number inside the values, and each table goes out
    // for SPIN before SPEX, so the order of the names is part of the expectation.
    const char* tables[] = {"White", "Wavelength", "Linear", "Dark", "Bandwidth"};
    for (int table = 0; table < 5; ++table) {
        expected.push_back(TableCommand("SPIN", tables[table], 0, table));
        expected.push_back(TableCommand("SPEX", tables[table], 1, table));
    }
    expected.push_back("Vadaveda Store");
    expected.push_back("Vadaveda set enabled");
    Check({{"storeprofile " + path, "<00>", 0, expected}});
    EXPECT_NE(std::string(GetConfiguration()).find(".N1"), std::string::npos) << GetConfiguration();
    EXPECT_EQ(sim_.State().profileUpload.stores, 1);
    // What was stored can now be reported.
    Check({{"getsignature", sim_.State().profileUpload.signature, 0, Commands{"VadavEda Get Signature"}}});
}

TEST_F(ProfileTest, CancelInTheProgressBoxDoesNotStopTheUpload) {
    const std::string path = Write("profile.bin", ProfileFixture());
    std::atomic<bool> pressed{false};
    // StoreProfile holds this thread until the upload ends, so a second thread has to press
    // Cancel. The join comes before `pressed` is read, which then also proves that a box was
    // found.
    std::thread person([&] {
        if (HWND box = boxes::FindBox(5000)) pressed = boxes::Press(box, IDCANCEL);
    });
    EXPECT_EQ(StoreProfile(path.c_str()), 0);
    person.join();
    EXPECT_TRUE(pressed);
    // Two header lines, five tables for two geometries, then store and enable: 2 + 10 + 2 = 14,
    // the full upload.
    EXPECT_EQ(Sent().size(), 14u) << Lines(Sent());
    EXPECT_EQ(boxes::FindBox(0), nullptr) << "the box is closed at the end";
}

TEST_F(ProfileTest, MalformedFilesAreRefusedBeforeAnythingIsSent) {
    std::vector<unsigned char> shortFile = ProfileFixture();
    shortFile.resize(1655);
    std::vector<unsigned char> tablesPastTheEnd = ProfileFixture();
    Put32(tablesPastTheEnd, 16, 2000);
    std::vector<unsigned char> negativeLength = ProfileFixture();
    // The first variable part is 5 bytes long and pushes later fields back, so this one lies at 29
    // + 5 = 34. All bits set reads as -1 in a signed 32-bit length.
    Put32(negativeLength, 29 + 5, 0xFFFFFFFFu);
    struct Case {
        std::string path;
        int code;
        const char* text;
    } cases[] = {
        {Write("short.bin", shortFile), err::kInvalidProfile, "FAILED StoreProfile: Invalid VeveVivezuz"},
        {Write("past.bin", tablesPastTheEnd), err::kInvalidProfile, "FAILED StoreProfile: Invalid VeveVivezuz"},
        {Write("negative.bin", negativeLength), err::kInvalidProfile, "FAILED StoreProfile: Invalid VeveVivezuz"},
        {InFolder("missing.bin"), err::kFileAccess, "FAILED StoreProfile: Invalid path"},
    };
    for (const Case& c : cases) {
        // Through the interpreter a failure is an empty reply with the code kept aside; the direct
        // call returns the code itself. Both ways must agree.
        Check({{"storeprofile " + c.path, "", c.code, kNothing}});
        EXPECT_STREQ(LastErrorText(), c.text);
        EXPECT_EQ(StoreProfile(c.path.c_str()), c.code);
    }
}

TEST_F(ProfileTest, ARefusedCommandEndsTheUpload) {
    const std::string path = Write("profile.bin", ProfileFixture());
    sim_.Arm(sim::Fault::Matching("Vadaveda set SPEX Linear *").Status(0x2));
    Check({{"storeprofile " + path, "", 2, std::nullopt}});
    // Two header lines, four for White and Wavelength, then Linear for SPIN and the refused SPEX
    // line make 8.
    EXPECT_EQ(Sent().size(), 8u);
    EXPECT_EQ(Sent().back().rfind("Vadaveda set SPEX Linear", 0), 0u);
    EXPECT_EQ(sim_.State().profileUpload.stores, 0);

    g_instrument.Disconnect();
    const int result = StoreProfile(path.c_str());
    EXPECT_EQ(result, err::kSendNotConnected);
    EXPECT_EQ(LastErrorCode(), result);
}

TEST_F(ProfileTest, SignatureRawAndDecoded) {
    sim_.Modify([](sim::InstrumentState& s) {
        s.profiling.loaded = true;
        s.profileUpload.signature = "S5QH03E8W0A2BC190L9abcdefghi";
    });
    EXPECT_STREQ(GetSignatureReport(false), "S5QH03E8W0A2BC190L9abcdefghi");
    // The decoded form splits the raw text as S5, Q, H03E8, W0A2BC190, L9abcdefg, h, i. Numbers
    // are hexadecimal: 03E8 is 1000 and prints as 1.000, while 0A, 2BC and 190 are the step 10 and
    // the limits 700 and 400. The 9 after L counts the L and itself, which leaves seven characters
    // for the plaque ID.
    EXPECT_STREQ(GetSignatureReport(true),
                 "S5QH03E8W0A2BC190L9abcdefghi\r\n"
                 "Status Code = 5\r\nUnknown ID = Q\r\nVadaveda Gloss = 1.000\r\n"
                 "Wavelength Range = 400 to 700 (10nm)\r\nCal Plaque ID = abcdefg\r\n"
                 "Unknown ID = h\r\nUnknown ID = i\r\n");

    // A length that runs past the end is refused, not read beyond it.
    sim_.Modify([](sim::InstrumentState& s) { s.profileUpload.signature = "G1NFFabc"; });
    // The raw form does not look at lengths, so the same text still comes back whole.
    EXPECT_STREQ(GetSignatureReport(false), "G1NFFabc");
    EXPECT_STREQ(GetSignatureReport(true), "");
    EXPECT_EQ(LastErrorCode(), err::kInvalidReply);
    EXPECT_STREQ(LastErrorText(), "FAILED GetSignatureReport: Invalid signature");
}

}  // namespace
