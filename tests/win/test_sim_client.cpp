// The native simulator seen from Windows: its pseudo-terminal as a COM port and its
// control channel through the test client. Needs the simulator fixture of
// sim/ctest_fixture.cmake (SPECTRO_SIM_STATE names its state file).
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sim/core/frame_codec.h"
#include "tests/support/sim_client.h"

namespace {

// Opens the simulator's COM port afresh for each test, so a test can send framed commands through
// the port and check over client_ what the simulator recorded.
class SimClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Connect()) << client_.LastError();
        ASSERT_TRUE(client_.Reset());
        // ".../dosdevices/com5" is COM5 for this prefix.
        std::string link = sim::SimClient::StateValue("SIM_LINK");
        // The search runs from the end, so an earlier "com" in a directory name does no harm:
        // ".../dosdevices/com5" leaves "5".
        std::size_t com = link.rfind("com");
        ASSERT_NE(com, std::string::npos) << "no SIM_LINK in the simulator's state file";
        // The device prefix is needed for port numbers above 9, which CreateFileA does not find by
        // the bare name.
        std::string name = "\\\\.\\COM" + link.substr(com + 3);
        port_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(port_, INVALID_HANDLE_VALUE) << name << " error " << GetLastError();
        COMMTIMEOUTS timeouts{};
        // A read ends after about 100 ms even when nothing arrived, which lets Transact check its
        // own time limit.
        timeouts.ReadTotalTimeoutConstant = 100;
        SetCommTimeouts(port_, &timeouts);
        Write("*");
    }
    void TearDown() override {
        // TearDown also runs when an assertion ended SetUp early, and port_ is then still invalid.
        if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
    }

    void Write(const std::string& bytes) {
        DWORD written = 0;
        // A failed assertion here leaves only Write; the calling test carries on.
        ASSERT_TRUE(WriteFile(port_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        ASSERT_EQ(written, bytes.size());
    }

    // The reply payload, read in 100 ms slices as the serial link does.
    std::string Transact(const std::string& command, DWORD timeoutMs = 3000) {
        Write(sim::EncodeFrame(command));
        sim::FrameReader reader;
        std::string payload;
        DWORD start = GetTickCount();
        // Next runs before the clock is checked, so a reply completed by the last read still
        // counts. On a timeout the payload stays empty. The unsigned subtraction holds across a
        // tick count wrap.
        while (!reader.Next(payload) && GetTickCount() - start < timeoutMs) {
            char buffer[512];
            DWORD got = 0;
            if (ReadFile(port_, buffer, sizeof buffer, &got, nullptr) && got > 0) reader.Feed(buffer, got);
        }
        return payload;
    }

    sim::SimClient client_;
    HANDLE port_ = INVALID_HANDLE_VALUE;
};

}  // namespace

TEST_F(SimClientTest, ComPortReachesTheSimulator) {
    EXPECT_EQ(Transact("version"), "version 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345");
    EXPECT_EQ(client_.LogTexts(), std::vector<std::string>{"version"});
}

TEST_F(SimClientTest, ClientSetsStateAndTriggers) {
    ASSERT_TRUE(client_.Set("serial", "A-77"));
    EXPECT_EQ(client_.Get("serial"), std::optional<std::string>("A-77"));
    ASSERT_TRUE(client_.TriggerMeasurement());
    EXPECT_EQ(Transact("SerialNum Get Inst"), "SerialNum 0x0 A-77");
    // One trigger is reported once: the first poll gets 0x0, the second 0x7.
    EXPECT_EQ(Transact("meas done?"), "meas 0x0");
    EXPECT_EQ(Transact("meas done?"), "meas 0x7");
    EXPECT_FALSE(client_.Set("nosuchkey", "1"));
}

TEST_F(SimClientTest, ClientScriptsFaultsAndBusyReplies) {
    ASSERT_TRUE(client_.SetFault(sim::Fault::Matching("GUI Get").Status(0x8E)));
    EXPECT_EQ(Transact("GUI Get"), "GUI 0x8E");
    ASSERT_TRUE(client_.SetFault(sim::Fault::Next().NoReply()));
    EXPECT_EQ(Transact("GUI Get", 300), "");
    sim::BusyRule busy;
    busy.pattern = "Meas";
    busy.waitMs = 50;
    busy.totalMs = 500;
    // The command itself gets the busy reply, then one poll does too, and the second poll gets
    // 0x0.
    busy.polls = 1;
    ASSERT_TRUE(client_.SetBusy(busy));
    EXPECT_EQ(Transact("Meas"), "Meas 0x5 50 500");
    EXPECT_EQ(Transact("Meas DONE?"), "Meas 0x5 50 500");
    EXPECT_EQ(Transact("Meas DONE?"), "Meas 0x0");
    ASSERT_TRUE(client_.ClearFaults());
}

TEST_F(SimClientTest, LogAndWaitSeeWhatTheComPortSent) {
    Transact("Param Get ColorSpace");
    // The length 13 counts 11 characters plus the two bytes after the bar; without it the string
    // would end at the zero byte.
    Write(sim::EncodeFrame(std::string("File Put x|\x00\xFF", 13)));
    // Write does not wait for a reply, so the log is read only after the frame has shown up at
    // index 1.
    EXPECT_EQ(client_.WaitFor("File Put *", 3000), 1);
    std::vector<sim::LogEntry> log = client_.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].payload, "Param Get ColorSpace");
    EXPECT_EQ(log[1].payload, std::string("File Put x|\x00\xFF", 13));
    EXPECT_LE(log[0].ms, log[1].ms);
    EXPECT_EQ(client_.WaitFor("CalWhite", 100), -1);
    ASSERT_TRUE(client_.ClearLog());
    EXPECT_TRUE(client_.Log().empty());
}
