// The real DLL loaded by a host: where it keeps its data, what Spectro.ini switches,
// what it answers before any instrument is connected, and that it unloads cleanly.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/dll_sandbox.h"

namespace {

using IntFn = int (*)();
using TextFn = const char* (*)();

// Makes the driver log one error line: without an instrument a measurement fails.
void LogOneError(DllSandbox& dll) {
    // A fatal assertion here ends just this helper, not the test that called it. The test then
    // goes on and fails at its own check of the log.
    auto measure = dll.Get<IntFn>("Measure");
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(measure(), 0);
}

// The options are appended as they stand under [Options], so each one passed in must end with its
// own "\r\n". The default adds no keys, which leaves the driver on its defaults.
std::string IniWithDataPath(const std::string& path, const char* options = "") {
    return "[Data]\r\nPath=" + path + "\r\n[Options]\r\n" + options;
}

TEST(DllDataFolder, AppLocalCreatesTheWholeFolderChain) {
    std::string root = MakeTempFolder("chain");
    // The test makes none of these three levels itself, so the log can be read back only if the
    // driver created all of them.
    std::string data = root + "\\one\\two\\three";
    DllSandbox dll(root + "\\host", IniWithDataPath(data));
    ASSERT_TRUE(dll.Load());
    LogOneError(dll);
    std::string log = ReadWholeFile(data + "\\spectro.log");
    EXPECT_NE(log.find("**ERROR** "), std::string::npos) << log;
}

TEST(DllDataFolder, InstalledModeKeepsDataBesideTheLibraryPerUser) {
    std::string maker = EnvironmentText("CommonProgramFiles") + "\\Dudarid";
    std::string user = EnvironmentText("USERNAME");
    ASSERT_FALSE(user.empty());
    {
        // The sandbox's folder decides the mode: under the common program files the Path line must
        // lose to a folder named after the user, beside the library.
        DllSandbox dll(maker, IniWithDataPath("E:\\Ignored"));
        ASSERT_TRUE(dll.Load());
        LogOneError(dll);
    }
    EXPECT_TRUE(FileExists(maker + "\\" + user + "\\spectro.log"));
}

TEST(DllDataFolder, DeviceServiceModeUsesTheSharedFolder) {
    char common[MAX_PATH];
    ASSERT_TRUE(GetEnvironmentVariableA("ProgramData", common, sizeof common) > 0);
    std::string shared = std::string(common) + "\\Dudarid\\spectro.log";
    // The shared folder outlives the test and may already hold a log, so growth is checked instead
    // of mere existence.
    size_t before = ReadWholeFile(shared).size();
    std::string root = MakeTempFolder("service");
    // The ini file has the same form as in app-local mode; it is the host folder's path that
    // selects the service mode. The last check shows that Path was ignored.
    DllSandbox dll(root + "\\Tools\\HubAgentFolder", IniWithDataPath(root + "\\ignored"));
    ASSERT_TRUE(dll.Load());
    LogOneError(dll);
    EXPECT_GT(ReadWholeFile(shared).size(), before);
    EXPECT_FALSE(FileExists(root + "\\ignored\\spectro.log"));
}

TEST(DllSpectroIni, DebugRaisesTheLogLimit) {
    struct Case {
        const char* options;
        bool trimmed;
    } cases[] = {{"", true}, {"Debug=0\r\n", true}, {"Debug=1\r\n", false}, {"Debug=2\r\n", false}};
    for (const Case& c : cases) {
        std::string root = MakeTempFolder("debug");
        std::string data = root + "\\data";
        DllSandbox dll(root + "\\host", IniWithDataPath(data, c.options));
        CreateDirectoryA(data.c_str(), nullptr);
        // The file is filled before the driver logs. If it is kept, the error line takes it past
        // 64500 bytes; if it is trimmed, it ends well below. Comparing with 64500 therefore tells
        // the two apart without knowing the line's length.
        ASSERT_TRUE(WriteWholeFile(data + "\\spectro.log", std::string(64500, 'o')));
        ASSERT_TRUE(dll.Load());
        LogOneError(dll);
        size_t size = ReadWholeFile(data + "\\spectro.log").size();
        EXPECT_EQ(size < 64500u, c.trimmed) << c.options << " size " << size;
    }
}

// A log that has grown past 2 GiB is cut to its newest half by the next line like any
// other, at once. Sparse, so it takes neither time nor disk to make.
TEST(DllSpectroIni, LogPastTwoGiBIsStillTrimmed) {
    std::string root = MakeTempFolder("hugelog");
    std::string data = root + "\\data";
    const std::string log = data + "\\spectro.log";
    DllSandbox dll(root + "\\host", IniWithDataPath(data));
    CreateDirectoryA(data.c_str(), nullptr);
    HANDLE file = CreateFileA(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    // 3000000000 is above 2147483647, so a size held in a signed 32-bit integer would turn
    // negative (-1294967296) and seem to be under the limit.
    end.QuadPart = 3000000000LL;
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    // The handle was opened without sharing, so it must be closed before the driver can open the
    // log. Closing ahead of the assertion also frees it when sizing failed.
    CloseHandle(file);
    ASSERT_TRUE(sized);

    ASSERT_TRUE(dll.Load());
    // The clock starts after the load, so it times just the logging call. Two seconds leave no
    // room for copying the whole file.
    const ULONGLONG start = GetTickCount64();
    LogOneError(dll);
    EXPECT_LT(GetTickCount64() - start, 2000u);
    WIN32_FILE_ATTRIBUTE_DATA after;
    ASSERT_TRUE(GetFileAttributesExA(log.c_str(), GetFileExInfoStandard, &after));
    // The size is taken from the file's attributes, and a fatal assertion stops the test here, so
    // a log that was not trimmed is not read into memory at 3 GB.
    ASSERT_LT((static_cast<unsigned long long>(after.nFileSizeHigh) << 32) | after.nFileSizeLow, 64000u);
    // The newest half: the old file's last bytes (zeros) and the error line that took
    // it over the limit, then what came after that line.
    const std::string kept = ReadWholeFile(log);
    const size_t first = kept.find_first_not_of('\0');
    ASSERT_NE(first, std::string::npos);
    // The first byte that is not zero starts the error line, so the end of that line marks the
    // size right after the cut. A line of 60 bytes would have 31940 zeros before it. If no line
    // end is found, npos + 2 wraps to 1 and the check fails as well.
    EXPECT_EQ(kept.find("\r\n", first) + 2, 32000u) << kept.substr(first);
    EXPECT_NE(kept.find(" **ERROR** ", first), std::string::npos) << kept.substr(first);
}

TEST(DllPath, ModuleFolderIsAppendedUnlessAlreadyPresent) {
    std::string root = MakeTempFolder("path");
    std::string folder = root + "\\Host";
    std::string upper = folder;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for letters outside ASCII.
    for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    // The search is a plain, case-sensitive substring search. "HostLonger" contains the folder's
    // text and so counts as present, while the same folder in capitals does not and the folder is
    // added again.
    struct Case {
        std::string before;
        std::string after;
    } cases[] = {
        {"C:\\windows", "C:\\windows;" + folder},
        {"C:\\windows;" + folder + "Longer", "C:\\windows;" + folder + "Longer"},
        {"C:\\windows;" + upper, "C:\\windows;" + upper + ";" + folder},
    };
    // Path belongs to the whole test process, so the original value is put back after the last
    // case for the tests that follow.
    std::string saved = EnvironmentText("Path");
    for (const Case& c : cases) {
        SetEnvironmentVariableA("Path", c.before.c_str());
        DllSandbox dll(folder, IniWithDataPath(root + "\\data"));
        ASSERT_TRUE(dll.Load());
        EXPECT_EQ(EnvironmentText("Path"), c.after);
    }
    SetEnvironmentVariableA("Path", saved.c_str());
}

// GoogleTest builds a new fixture for each test, so every test starts with a DLL that has been
// loaded but not yet asked to connect.
class DllExports : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempFolder("exports");
        dll_ = std::make_unique<DllSandbox>(root_ + "\\host", IniWithDataPath(root_ + "\\data"));
        ASSERT_TRUE(dll_->Load());
    }
    std::string root_;
    std::unique_ptr<DllSandbox> dll_;
};

TEST_F(DllExports, AnswerFromTheirOwnStateBeforeAnyConnect) {
    EXPECT_STREQ(dll_->Get<TextFn>("GetInterfaceVersion")(), "1.2");
    EXPECT_EQ(dll_->Get<IntFn>("GetMaxJobs")(), 20);
    EXPECT_EQ(dll_->Get<IntFn>("GetMaxReferences")(), 1000);
    EXPECT_EQ(dll_->Get<IntFn>("GetSpectralSetCount")(), 2);
    EXPECT_EQ(dll_->Get<IntFn>("GetWavelengthCount")(), 31);
    // Indexes count from 0, so 30 is the last of the 31 wavelengths, just as 1 below is the last
    // of the two spectral sets.
    EXPECT_EQ(dll_->Get<int (*)(int)>("GetWavelengthValue")(30), 700);
    EXPECT_STREQ(dll_->Get<const char* (*)(int)>("GetSpectralSetName")(1), "SPEX");
    EXPECT_EQ(dll_->Get<IntFn>("IsConnected")(), 0);
    EXPECT_EQ(dll_->Get<int (*)(unsigned short)>("SetLanguage")(0x0407), 1);
    // EXPECT_EQ compares the pointer itself, so this answer must be null, whereas GetRefName must
    // return a real, empty string. Callers have to handle both forms.
    EXPECT_EQ(dll_->Get<TextFn>("GetRefID")(), nullptr);
    EXPECT_STREQ(dll_->Get<TextFn>("GetRefName")(), "");
    EXPECT_STREQ(dll_->Get<TextFn>("GetCalibrationStandard")(), "OTHER");
    // Disconnecting without a connection counts as success, so a host may call it unconditionally.
    EXPECT_EQ(dll_->Get<IntFn>("Disconnect")(), 1);
}

TEST_F(DllExports, ScanningIsNotSupported) {
    EXPECT_EQ(dll_->Get<IntFn>("ScanIsSupported")(), 0);
    EXPECT_EQ(dll_->Get<int (*)(int, float)>("ScanConfig")(1, 2.0f), 0);
    EXPECT_EQ(dll_->Get<IntFn>("ScanStart")(), 0);
    EXPECT_EQ(dll_->Get<IntFn>("ScanAbort")(), 0);
    // Here 0 would be a valid status or count, so the refusal is -1, unlike the calls above, which
    // answer 0.
    EXPECT_EQ(dll_->Get<IntFn>("ScanGetStatus")(), -1);
    EXPECT_EQ(dll_->Get<IntFn>("ScanGetCount")(), -1);
    EXPECT_STREQ(dll_->Get<const char* (*)(int, int)>("ScanGetData")(0, 0), "");
}

TEST_F(DllExports, InstrumentOperationsFailWithoutAnInstrument) {
    // No instrument: the default USB connection finds no device, and every command
    // fails on the closed link.
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"Connect", -4},           {"Measure", 20481},       {"WhiteCal", 20481},
                 {"BlackCal", 20481},       {"SetNormalMode", 20481}, {"ClearSamples", 20481}};
    for (const Case& c : cases) {
        EXPECT_EQ(dll_->Get<IntFn>(c.name)(), 0) << c.name;
        // The code is read straight after the call, before another operation can replace it.
        // Connect runs first with a code of its own, so Measure must overwrite -4 with 20481.
        EXPECT_EQ(dll_->Get<IntFn>("GetLastErrorCode")(), c.code) << c.name;
        EXPECT_STRNE(dll_->Get<TextFn>("GetLastErrorString")(), "") << c.name;
    }
    EXPECT_STREQ(dll_->Get<TextFn>("GetSerialNum")(), "");
    EXPECT_EQ(dll_->Get<IntFn>("IsConnected")(), 0);
}

TEST(DllUnload, UnloadsWhileAHostThreadIsAlive) {
    std::string root = MakeTempFolder("unload");
    DllSandbox dll(root + "\\host", IniWithDataPath(root + "\\data"));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(dll.Load());
        // The pointers are fetched anew in each round, because those of the previous round died
        // with the unload and the module may load at another address.
        auto measure = dll.Get<IntFn>("Measure");
        auto code = dll.Get<IntFn>("GetLastErrorCode");
        std::atomic<bool> stop{false};
        std::atomic<int> calls{0};
        // A manual-reset event stays set once signalled, so the thread gets through even if it
        // reaches its wait after SetEvent.
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread host([&] {
            while (!stop) {
                measure();
                code();
                ++calls;
            }
            // The thread stays alive across the unload, as a host's threads do.
            WaitForSingleObject(done, INFINITE);
        });
        while (calls < 50) Sleep(1);
        stop = true;
        while (calls.load() == 0) Sleep(1);
        // The thread may still be inside its last calls when stop is set; the pause gives it time
        // to leave the DLL's code and reach the wait.
        Sleep(20);
        ULONGLONG start = GetTickCount64();
        // The thread is released only after this call, so an unload that waited for it would hang.
        // A failure is not fatal here, since leaving early would destroy a joinable std::thread
        // and terminate the process.
        EXPECT_TRUE(dll.Unload());
        EXPECT_LT(GetTickCount64() - start, 2000u);
        SetEvent(done);
        host.join();
        CloseHandle(done);
    }
}

}  // namespace
