// Identity queries and the service record.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "base/log.h"
#include "base/module_state.h"
#include "sim_instrument_fixture.h"

namespace {

// Each test deletes this key with everything below it, before and after it runs, for the current
// user.
const wchar_t kServiceKey[] = L"SOFTWARE\\Dudarid\\VuDUvidozi";

// Binary mode keeps every "\r\n" as two bytes, which the size checks rely on. A file that cannot
// be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class IdentityTest : public SimInstrumentTest {
protected:
    void SetUp() override {
        SimInstrumentTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the folder, so a record left by an earlier one is deleted first.
        folder_ = std::string(temp) + "identity_test_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder_.c_str(), nullptr);
        record_ = folder_ + "\\ServiceData.csv";
        DeleteFileA(record_.c_str());
        savedSettings_ = g_settingsPath;
        g_settingsPath = folder_ + "\\settings.ini";
        RegDeleteTreeW(HKEY_CURRENT_USER, kServiceKey);

        // The identity is set by hand instead of being queried, so the expected texts are fixed.
        g_instrument.identity.reportedModel = "Zu47VE+ZUZ_B";
        g_instrument.identity.serialNumber = "1234567";
        g_instrument.identity.modelSuffix = "B";
        // The comma is deliberate test data: the record writes the name as it is, without quotes,
        // and kLinePattern expects it that way.
        g_instrument.identity.instrumentName = "Lab, bench 2";
        g_instrument.identity.firmwareVersionText = "2.10.345";
        g_instrument.identity.aperture = "Medium";
        g_instrument.identity.bluetoothPermission = "Yes";
        g_instrument.identity.profilingStatus = "NA";
        g_instrument.identity.profilingCreation = "NA";
        g_instrument.identity.profilingExpiration = "NA";
    }
    void TearDown() override {
        g_instrument.identity.Reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, kServiceKey);
        DeleteFileA(record_.c_str());
        DeleteFileA((record_ + ".tmp").c_str());
        // This must come before g_settingsPath is restored, or it would delete the settings file
        // the path named before the test. The folder is removed after its files because
        // RemoveDirectoryA takes only an empty one.
        DeleteFileA(g_settingsPath.c_str());
        RemoveDirectoryA(folder_.c_str());
        g_settingsPath = savedSettings_;
        SimInstrumentTest::TearDown();
    }
    void NameFolder(const std::string& folder) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kServiceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Each char is widened on its own, which is right for ASCII paths only.
        std::wstring wide(folder.begin(), folder.end());
        // The size is in bytes and includes the terminating null: 259 characters give 260 x 2 =
        // 520 bytes.
        RegSetValueExW(key, L"DeviceDataLogDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    std::string folder_, record_, savedSettings_;
};

// regex_match has to cover the whole line, its "\r\n" included. The time has a fixed width, so two
// lines with the same identity are equally long; several tests depend on that.
const char kLinePattern[] =
    "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.0Z,Instrument:Vo4d,Model:Zu47VE\\+ZUZ_B,SerialNumber:1234567,"
    "AssetType:B,InstrumentName:Lab, bench 2,FirmwareVersion:2\\.10\\.345,Aperture:Medium,Bluetooth:Yes,"
    "VadavedaStatus:NA,VadavedaLastProfiled:NA,VadavedaExpirationDate:NA\r\n";

TEST_F(IdentityTest, SerialNumberIsTheReplysPayload) {
    EXPECT_STREQ(g_instrument.GetSerialNum(), "1234567");
    sim_.Arm(sim::Fault::Matching("SerialNum Get Inst").Status(2));
    // A refused query gives an empty string, not the serial number that SetUp stored.
    EXPECT_STREQ(g_instrument.GetSerialNum(), "");
    EXPECT_EQ(LastErrorCode(), 2);
    SetSim("serial", std::string(300, '7'));
    // The fault was used up by the call before, so this reply succeeds, and its 300 digits are cut
    // to 127.
    EXPECT_EQ(std::string(g_instrument.GetSerialNum()), std::string(127, '7'));
}

TEST_F(IdentityTest, AttributesDescribeWhatTheDriverKnows) {
    g_instrument.calibration.calibrated = 1;
    // 'N' is reported as ON and 0, further down, as Unknown. The model appears without the "_B"
    // that reportedModel carries.
    g_instrument.settings.profilingState = 'N';
    EXPECT_STREQ(g_instrument.GetMeasAttributes(),
                 "Mfg=Dudarid:Model=Zu47VE+ZUZ:Serial Number=1234567:Mode=Reflectance:Angles=SPIN / SPEX:"
                 "Calibration Status=Calibrated:Aperture=Medium:Measurement Trigger=Button Press:Vadaveda=ON");
    g_instrument.calibration.calibrated = 0;
    g_instrument.settings.profilingState = 0;
    g_instrument.identity.aperture = "Unknown";
    EXPECT_STREQ(g_instrument.GetMeasAttributes(),
                 "Mfg=Dudarid:Model=Zu47VE+ZUZ:Serial Number=1234567:Mode=Reflectance:Angles=SPIN / SPEX:"
                 "Calibration Status=Not Calibrated:Aperture=Unknown:Measurement Trigger=Button Press:"
                 "Vadaveda=Unknown");
    // This covers both calls: the text is put together from the driver's own state, without a
    // command to the instrument.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(IdentityTest, EachIdentificationAppendsOneLine) {
    NameFolder(folder_);
    g_instrument.WriteServiceRecord();
    g_instrument.WriteServiceRecord();
    std::string text = ReadFile(record_);
    std::string line = text.substr(0, text.find('\n') + 1);
    EXPECT_TRUE(std::regex_match(line, std::regex(kLinePattern))) << line;
    // Both lines have the same length even if the second changed in between, so twice the size
    // shows that the second call appended and did not overwrite.
    EXPECT_EQ(text.size(), 2 * line.size());
}

TEST_F(IdentityTest, WithoutARegistryValueNothingIsWritten) {
    g_instrument.WriteServiceRecord();
    EXPECT_FALSE(Exists(record_));
    // The value now exists but names a folder that does not; the driver must not create it.
    NameFolder(folder_ + "\\missing");
    g_instrument.WriteServiceRecord();
    EXPECT_FALSE(Exists(folder_ + "\\missing\\ServiceData.csv"));
}

// The service software may name a folder of up to 259 characters; a longer value is
// not used, even when such a folder exists.
TEST_F(IdentityTest, AFolderOfUpTo259CharactersIsUsed) {
    for (std::size_t length : {std::size_t{259}, std::size_t{260}}) {
        SCOPED_TRACE(length);
        // The filler brings the path to the wanted length, with 1 for the separator. If folder_
        // has 40 characters, 259 - 40 - 1 = 218 letters are added.
        const std::string folder = folder_ + "\\" + std::string(length - folder_.size() - 1, 'f');
        const std::wstring wide(folder.begin(), folder.end());
        // The file name adds 16 characters, so the record's path has 275 or 276 and passes
        // MAX_PATH. The wide functions are used because the ANSI ones cannot go beyond that limit.
        const std::wstring record = wide + L"\\ServiceData.csv";
        ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
        NameFolder(folder);
        g_instrument.WriteServiceRecord();
        EXPECT_EQ(GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES, length == 259);
        DeleteFileW(record.c_str());
        RemoveDirectoryW(wide.c_str());
    }
}

TEST_F(IdentityTest, ARecordPastTheLimitIsCutToWholeNewestLines) {
    NameFolder(folder_);
    std::string old;
    int n = 0;
    while (old.size() < 300000) old += "old line " + std::to_string(n++) + " of the service record\r\n";
    {
        // Binary mode matters here: text mode would write each "\r\n" as "\r\r\n".
        std::ofstream out(record_, std::ios::binary);
        out << old;
    }
    g_instrument.WriteServiceRecord();
    std::string text = ReadFile(record_);
    // The cut keeps at most 128000 bytes and drops the partial line at its start. The old lines
    // are under 40 bytes, so the loss stays far below the 1000 allowed.
    EXPECT_LT(text.size(), 128000u);
    EXPECT_GT(text.size(), 127000u);
    // Starts at a whole line of the old file and ends with the new line.
    std::size_t firstEnd = text.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos);
    std::string first = text.substr(0, firstEnd + 2);
    EXPECT_EQ(first.rfind("old line ", 0), 0u) << first;
    // The leading "\n" proves that the kept text begins where a line of the old file began, and
    // that the file's very first line is gone.
    EXPECT_NE(old.find("\n" + first), std::string::npos);
    // Searching back from size - 3 skips the final "\r\n" and finds the one before it. In
    // "ab\r\ncd\r\n", of size 8, the search finds 2, and adding 2 gives 4, where "cd" starts.
    std::size_t lastStart = text.rfind("\r\n", text.size() - 3) + 2;
    EXPECT_TRUE(std::regex_match(text.substr(lastStart), std::regex(kLinePattern)));
    EXPECT_FALSE(Exists(record_ + ".tmp"));
}

// A record grown past 2 GiB (a sparse file here) is still measured, and so cut.
TEST_F(IdentityTest, ARecordPastTwoGiBIsCutToo) {
    NameFolder(folder_);
    HANDLE file = CreateFileA(record_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = 3000000000LL;
    std::string old;
    // These lines come after the 3000000000 zero bytes. At 200000 bytes they are longer than the
    // part that is kept, so the result must start with text and hold no zeros.
    for (int n = 0; old.size() < 200000; ++n) old += "old line " + std::to_string(n) + " of the service record\r\n";
    DWORD written = 0;
    const bool made = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
                      WriteFile(file, old.data(), static_cast<DWORD>(old.size()), &written, nullptr) &&
                      written == old.size();
    // The file was opened without sharing, so the driver could not open it while this handle
    // exists.
    CloseHandle(file);
    ASSERT_TRUE(made);

    g_instrument.WriteServiceRecord();
    std::string text = ReadFile(record_);
    EXPECT_LT(text.size(), 128000u);
    EXPECT_EQ(text.rfind("old line ", 0), 0u) << text.substr(0, 80);
    std::size_t lastStart = text.rfind("\r\n", text.size() - 3) + 2;
    EXPECT_TRUE(std::regex_match(text.substr(lastStart), std::regex(kLinePattern)));
}

TEST_F(IdentityTest, ARecordAtTheLimitStaysWhole) {
    NameFolder(folder_);
    g_instrument.WriteServiceRecord();
    // The line is measured, not assumed. With 300 bytes, the filler has 255700 and the next line
    // brings the record to exactly 256000, which must not trigger a cut.
    std::size_t lineSize = ReadFile(record_).size();
    std::string old(256000 - lineSize, 'o');
    // The last two characters are replaced, not added to, so the filler ends as a line and keeps
    // its length.
    old.replace(old.size() - 2, 2, "\r\n");
    {
        std::ofstream out(record_, std::ios::binary);
        out << old;
    }
    g_instrument.WriteServiceRecord();
    EXPECT_EQ(ReadFile(record_).size(), 256000u);
}

}  // namespace
