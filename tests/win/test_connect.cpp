// Connect, identification and disconnect, end to end: the real DLL over a COM port
// to the native simulator.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/win/test_connect_rig.h"
#include "tests/support/driver_boxes.h"

namespace {

using conntest::ConnectedDriver;
using conntest::WithoutPolls;

// Started again as a child by ProcessExitWithThePollMidExchange: loads the driver
// named by SPECTRO_EXIT_PROBE, connects, and when the parent signals ends the whole
// process without disconnecting, as a host that simply exits does.
int RunAsExitProbe() {
    const std::string dll = EnvironmentText("SPECTRO_EXIT_PROBE");
    if (dll.empty()) return 0;
    HMODULE driver = LoadLibraryA(dll.c_str());
    auto connect = driver ? reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(driver, "Connect")))
                          : nullptr;
    if (!connect || connect() != 1) ExitProcess(2);
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, EnvironmentText("SPECTRO_EXIT_PROBE_EVENT").c_str());
    if (!go || WaitForSingleObject(go, 30000) != WAIT_OBJECT_0) ExitProcess(3);
    ExitProcess(0);
}
const int kExitProbe = RunAsExitProbe();

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class ConnectTest : public ConnectedDriver {
protected:
    // Unloading while connected stops the driver promptly; nothing polls the instrument
    // any more.
    void UnloadAndExpectNoMorePolls() {
        ULONGLONG start = GetTickCount64();
        EXPECT_TRUE(dll_->Unload());
        EXPECT_LT(GetTickCount64() - start, 5000u);
        disconnect_ = nullptr;
        size_t after = sim_.LogTexts().size();
        EXPECT_EQ(sim_.WaitFor("meas done?", 600, after), -1);
    }
};

TEST_F(ConnectTest, IdentifiesPreparesAndStartsPolling) {
    ASSERT_TRUE(sim_.Set("profiling.loaded", "1"));
    ASSERT_TRUE(sim_.Set("transforms", "TransformA X1 Y2"));
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    EXPECT_EQ(isConnected_(), 1);

    const std::vector<std::string> expected = {
        "version",
        "System Query Aperture",
        "Param Set UseExtendedRefls 0",
        "Vadaveda Get State",
        "VADAVEDA GET EXPIRATIONDATE",
        "VADAVEDA GET WHENCREATED",
        "Instrument Get Name",
        "Bluetooth Get Allowed?",
        "meas done?",
        "SerialNum Get Inst",
        "Transform Get Names",
    };
    std::vector<std::string> log = sim_.LogTexts();
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected.size()), expected);

    // The status thread polls on its own, about four times a second.
    EXPECT_GE(sim_.WaitFor("meas done?", 3000, expected.size()), static_cast<long>(expected.size()));

    EXPECT_STREQ(serial_(), "1234567");
    EXPECT_STREQ(option_("Measurement_Area"), "Medium");
    EXPECT_STREQ(option_("Transform"), "OFF");
    EXPECT_EQ(errorCode_(), 0);

    EXPECT_EQ(disconnect_(), 1);
    EXPECT_EQ(isConnected_(), 0);
    EXPECT_NE(DriverLog().find("Status Thread Finished"), std::string::npos);
    // The link is closed: nothing more reaches the instrument.
    sim_.ClearLog();
    EXPECT_STREQ(send_("version", 3000), "");
    EXPECT_TRUE(sim_.LogTexts().empty());
    EXPECT_STREQ(option_("Measurement_Area"), "Unknown");
}

TEST_F(ConnectTest, WithoutProfileOnlyTheStateIsAsked) {
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    std::vector<std::string> log = sim_.LogTexts();
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[3], "Vadaveda Get State");
    EXPECT_EQ(log[4], "Instrument Get Name");
    EXPECT_EQ(log[5], "Bluetooth Get Allowed?");
}

TEST_F(ConnectTest, MeasurementWaitingAtConnectIsFetchedAndDropped) {
    ASSERT_TRUE(sim_.TriggerMeasurement());
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    std::vector<std::string> log = sim_.LogTexts();
    ASSERT_GE(log.size(), 10u);
    EXPECT_EQ(log[6], "meas done?");
    EXPECT_EQ(log[7], "meas get spin");
    EXPECT_EQ(log[8], "SerialNum Get Inst");

    // "meas done?" answered 7: nothing is fetched.
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    log = sim_.LogTexts();
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(log[6], "meas done?");
    EXPECT_EQ(log[7], "SerialNum Get Inst");
}

TEST_F(ConnectTest, ModelInOtherLetterCaseIsAccepted) {
    ASSERT_TRUE(sim_.Set("model", "zu47ve+zuz"));
    EXPECT_EQ(ConnectFresh(), 1) << errorText_();
}

TEST_F(ConnectTest, FailuresEndDisconnectedWithTheirReason) {
    struct Case {
        const char* what;
        std::optional<sim::Fault> fault;
        const char* model;      // reported model, or null for the default
        bool trigger;           // a measurement waits on the instrument
        int code;               // expected last-error code
        const char* text;       // expected last-error text, or null
    } cases[] = {
        {"silent instrument", sim::Fault::Matching("version").NoReply(), nullptr, false, 20485, "Receive: TIMEOUT"},
        {"wrong model", std::nullopt, "DM47UV", false, 20488,
         "Incorrect Instrument Model: DM47UV"},
        {"identification status", sim::Fault::Matching("System Query Aperture").Status(0x2), nullptr, false, 2,
         "FAILED: Status Error 02"},
        {"preparation status", sim::Fault::Matching("Transform Get Names").Status(0x8E), nullptr, false, 142,
         "FAILED: Status Error 8E"},
        {"fetch at connect", sim::Fault::Matching("meas get spin").Status(0x2), nullptr, true, 2,
         "FAILED: Status Error 02"},
        {"link drops in identification", sim::Fault::Matching("Param Set UseExtendedRefls*").Drop(), nullptr, false,
         20485, "Receive: TIMEOUT"},
        {"link silent in identification", sim::Fault::Matching("Param Set UseExtendedRefls*").NoReply(), nullptr,
         false, 20485, "Receive: TIMEOUT"},
        // The name query itself may fail; the next command that needs the link fails
        // the connect.
        {"broken frame in identification", sim::Fault::Matching("Instrument Get Name").BadStart(), nullptr, false,
         20481, "Send: NOT Connected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sim_.Reset());
        if (c.model) {
            ASSERT_TRUE(sim_.Set("model", c.model));
        }
        if (c.trigger) {
            ASSERT_TRUE(sim_.TriggerMeasurement());
        }
        if (c.fault) {
            ASSERT_TRUE(sim_.SetFault(*c.fault));
        }
        EXPECT_EQ(ConnectFresh(), 0);
        EXPECT_EQ(isConnected_(), 0);
        EXPECT_EQ(errorCode_(), c.code);
        if (c.text) {
            EXPECT_STREQ(errorText_(), c.text);
        }
        // Nothing is left half open: the next connect to a good instrument works.
        ASSERT_TRUE(sim_.Reset());
        EXPECT_EQ(ConnectFresh(), 1) << errorText_();
        EXPECT_EQ(disconnect_(), 1);
    }
}

// A doubled reply, then one that comes after its command timed out and the driver
// disconnected: neither answers a later command, on this connection or the next.
TEST_F(ConnectTest, StrayRepliesNeverAnswerLaterCommands) {
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    auto startsWith = [](const char* text, const char* start) {
        return std::string(text).rfind(start, 0) == 0;
    };
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("SerialNum Get Inst").Twice()));
    EXPECT_PRED2(startsWith, send_("SerialNum Get Inst", 3000), "SerialNum 0x0 1234567");
    EXPECT_PRED2(startsWith, send_("version", 3000), "version 0x0 ");
    EXPECT_PRED2(startsWith, send_("Instrument Get Name", 3000), "Instrument 0x0");

    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("System Query Aperture").Delay(3500)));
    EXPECT_STREQ(send_("System Query Aperture", 3000), "");
    EXPECT_EQ(isConnected_(), 0);
    ASSERT_EQ(connect_(), 1) << errorText_();
    EXPECT_STREQ(serial_(), "1234567");
    EXPECT_STREQ(option_("Measurement_Area"), "Medium");
    EXPECT_PRED2(startsWith, send_("version", 3000), "version 0x0 ");
    EXPECT_PRED2(startsWith, send_("SerialNum Get Inst", 3000), "SerialNum 0x0 1234567");
    EXPECT_EQ(DriverLog().find("Status Error"), std::string::npos);
}

TEST_F(ConnectTest, FailedConnectTellsThePersonWhy) {
    auto setConfiguration = dll_->Get<int (*)(const char*)>("SetConfiguration");
    ASSERT_NE(setConfiguration, nullptr);
    setConfiguration("SHOWUI");
    struct Case {
        const char* model;
        std::optional<sim::Fault> fault;
        const wchar_t* text;
    } cases[] = {
        {"DM47UV", std::nullopt, L"Incorrect Instrument Model: DM47UV"},
        {nullptr, sim::Fault::Matching("version").Status(0x2),
         L"The instrument is not responding. Check that the instrument is powered on and connected to the correct "
         L"port."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(sim_.Reset());
        if (c.model) {
            ASSERT_TRUE(sim_.Set("model", c.model));
        }
        if (c.fault) {
            ASSERT_TRUE(sim_.SetFault(*c.fault));
        }
        std::wstring shown;
        std::thread person([&] {
            HWND box = boxes::FindBox(10000);
            if (!box) return;
            shown = boxes::BoxText(box);
            if (!boxes::Press(box, IDOK)) PostMessageW(box, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(ConnectFresh(), 0);
        person.join();
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(isConnected_(), 0);
    }
}

TEST_F(ConnectTest, NoInstrumentOnThePort) {
    WriteConnection("COM97 Dize");
    EXPECT_EQ(ConnectFresh(), 0);
    EXPECT_EQ(isConnected_(), 0);
    EXPECT_EQ(errorCode_(), 20737);
    EXPECT_STREQ(errorText_(), "FAILED to Open Serial Port");
    EXPECT_TRUE(sim_.LogTexts().empty());
}

// A port number beyond the int range names no port, however its digits would wrap:
// each of these wraps onto the simulator's own port.
TEST_F(ConnectTest, PortNumberBeyondTheIntRangeOpensNoPort) {
    const long long port = std::stoll(port_.substr(3));
    const long long wrap = 1LL << 32;
    for (long long number : {port + wrap, port - wrap, port + 2 * wrap}) {
        SCOPED_TRACE(number);
        WriteConnection("COM" + std::to_string(number) + " Dize");
        EXPECT_EQ(ConnectFresh(), 0);
        EXPECT_EQ(isConnected_(), 0);
        EXPECT_EQ(errorCode_(), 20737);
        EXPECT_STREQ(errorText_(), "FAILED to Open Serial Port");
        EXPECT_TRUE(sim_.LogTexts().empty());
    }
}

TEST_F(ConnectTest, DizeInLowerCaseMeansUsb) {
    WriteConnection(port_ + " dize");
    EXPECT_EQ(ConnectFresh(), 0);
    EXPECT_EQ(isConnected_(), 0);
    EXPECT_NE(errorCode_(), 0);
    EXPECT_TRUE(sim_.LogTexts().empty());
}

TEST_F(ConnectTest, SecondConnectFirstDisconnects) {
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    EXPECT_EQ(isConnected_(), 1);
    EXPECT_EQ(sim_.LogTexts().front(), "version");
    // The first connection's status thread was stopped and joined before the second.
    EXPECT_EQ(Count(DriverLog(), "Status Thread Finished"), 1u);
    EXPECT_EQ(disconnect_(), 1);
    EXPECT_EQ(Count(DriverLog(), "Status Thread Finished"), 2u);
}

TEST_F(ConnectTest, DisconnectWithNothingConnectedReturnsAtOnce) {
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(disconnect_(), 1);
    EXPECT_EQ(disconnect_(), 1);
    EXPECT_LT(GetTickCount64() - start, 1000u);
    EXPECT_EQ(DriverLog().find("Status Thread Finished"), std::string::npos);
}

TEST_F(ConnectTest, UnloadingWhileConnectedStopsEverything) {
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    // Unloads once the status thread polls, so it is mid-cycle when the library goes.
    long prepared = sim_.WaitFor("Transform Get Names", 3000);
    ASSERT_GE(prepared, 0);
    ASSERT_GE(sim_.WaitFor("meas done?", 3000, prepared + 1), 0);
    UnloadAndExpectNoMorePolls();
}

TEST_F(ConnectTest, UnloadingRightAfterConnectStopsEverything) {
    // No wait for the first poll: the status thread may not have polled yet, but it
    // runs the driver's code by the time Connect returns.
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    UnloadAndExpectNoMorePolls();
}

// The status thread sleeps inside a busy wait the instrument asked for, longer than
// any limit on waiting for the thread: the disconnect still ends it promptly, so no
// driver code is left to run once the library is gone, and the host lives on.
TEST_F(ConnectTest, UnloadWhileThePollIsInALongBusyWait) {
    constexpr int kBusyWaitMs = 6500;
    for (bool hostDisconnects : {true, false}) {
        SCOPED_TRACE(hostDisconnects ? "disconnect, then unload" : "unload while connected");
        if (!disconnect_) {
            ASSERT_TRUE(dll_->Load());
            connect_ = dll_->Get<conntest::IntFn>("Connect");
            disconnect_ = dll_->Get<conntest::IntFn>("Disconnect");
            errorText_ = dll_->Get<conntest::TextFn>("GetLastErrorString");
        }
        ASSERT_EQ(ConnectFresh(), 1) << errorText_();
        sim::BusyRule rule;
        rule.pattern = "meas done?";
        rule.waitMs = kBusyWaitMs;
        rule.totalMs = 60000;
        rule.polls = 1;
        rule.times = 1;
        ASSERT_TRUE(sim_.SetBusy(rule));
        const size_t from = sim_.LogTexts().size();
        ASSERT_GE(sim_.WaitFor("meas done?", 3000, from), 0);
        Sleep(200);

        const ULONGLONG start = GetTickCount64();
        if (hostDisconnects) {
            EXPECT_EQ(disconnect_(), 1);
        }
        EXPECT_TRUE(dll_->Unload());
        disconnect_ = nullptr;
        EXPECT_LT(GetTickCount64() - start, 2000u);
        // Past the end of the busy wait: a thread still in it would wake in unmapped code.
        const size_t after = sim_.LogTexts().size();
        Sleep(kBusyWaitMs);
        EXPECT_EQ(sim_.WaitFor("meas DONE?", 300, after), -1);
    }
}

// A calibration step is pending and the status thread sits in the long busy wait the
// instrument named for the step's poll. The abort a host's Disconnect runs first needs
// the link that wait holds: the wait ends at once, the thread has ended when Disconnect
// returns, and the abort still reaches the instrument and is the recorded reason.
TEST_F(ConnectTest, DisconnectEndsAStepPollsLongBusyWait) {
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    ASSERT_TRUE(sim_.Set("cal.start", "7"));
    ASSERT_TRUE(sim_.Set("cal.polls", "5"));
    sim::BusyRule rule;
    rule.pattern = "CalWhite Done?";
    rule.waitMs = 8000;
    rule.totalMs = 60000;
    rule.polls = 1;
    rule.times = 1;
    ASSERT_TRUE(sim_.SetBusy(rule));
    auto step = dll_->Get<int (*)(const char*)>("CalibrateStep");
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step("White"), 1) << errorText_();
    ASSERT_GE(sim_.WaitFor("CalWhite Done?", 3000), 0);
    Sleep(200);

    const size_t from = sim_.LogTexts().size();
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(disconnect_(), 1);
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_EQ(isConnected_(), 0);
    EXPECT_NE(DriverLog().find("Status Thread Finished"), std::string::npos);
    EXPECT_EQ(errorCode_(), 20508) << errorText_();
    const std::vector<std::string> after = sim_.LogTexts();
    ASSERT_GE(after.size(), from);
    EXPECT_EQ(std::vector<std::string>(after.begin() + from, after.end()),
              (std::vector<std::string>{"GUI Get", "GUI Set MEASURE"}));
}

TEST_F(ConnectTest, ProcessExitWithThePollMidExchange) {
    char self[MAX_PATH * 2];
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string event = "spectro-exit-probe-" + std::to_string(GetCurrentProcessId());
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    ASSERT_NE(go, nullptr);
    SetEnvironmentVariableA("SPECTRO_EXIT_PROBE", dll_->DllPath().c_str());
    SetEnvironmentVariableA("SPECTRO_EXIT_PROBE_EVENT", event.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    std::string line = "probe";
    const BOOL started = CreateProcessA(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableA("SPECTRO_EXIT_PROBE", nullptr);
    SetEnvironmentVariableA("SPECTRO_EXIT_PROBE_EVENT", nullptr);
    ASSERT_TRUE(started);

    // The child's status thread polls; the next poll waits for a reply that never comes.
    long prepared = sim_.WaitFor("Transform Get Names", 10000);
    ASSERT_GE(prepared, 0);
    ASSERT_GE(sim_.WaitFor("meas done?", 3000, prepared + 1), 0);
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("meas done?").NoReply().Times(0)));
    size_t armed = sim_.LogTexts().size();
    ASSERT_GE(sim_.WaitFor("meas done?", 3000, armed), 0);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    EXPECT_EQ(code, 0u);
    if (code == STILL_ACTIVE) TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(go);
}

TEST_F(ConnectTest, LinkLostUnderThePollDisconnects) {
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    size_t from = sim_.LogTexts().size();
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("meas done?").Drop()));
    ASSERT_GE(sim_.WaitFor("meas done?", 3000, from), 0);
    // The status thread disconnects itself; a host disconnect afterwards still returns.
    ULONGLONG deadline = GetTickCount64() + 5000;
    while (isConnected_() == 1 && GetTickCount64() < deadline) Sleep(20);
    EXPECT_EQ(isConnected_(), 0);
    EXPECT_EQ(disconnect_(), 1);
    EXPECT_NE(DriverLog().find("Disconnecting on Error"), std::string::npos);
    ASSERT_TRUE(sim_.ClearFaults());
    EXPECT_EQ(ConnectFresh(), 1) << errorText_();
}

TEST_F(ConnectTest, ExecuteConnectNestsWithoutWaiting) {
    ULONGLONG start = GetTickCount64();
    sim_.ClearLog();
    // Identification asks through Execute again on this thread, which holds the lock.
    EXPECT_STREQ(execute_("connect"), "1");  // what the last nested query left
    EXPECT_LT(GetTickCount64() - start, 5000u);
    EXPECT_EQ(isConnected_(), 1);
    EXPECT_STREQ(execute_("Disconnect"), "<00>");
    EXPECT_EQ(isConnected_(), 0);
    // A failing connect returns an empty text and keeps its reason.
    ASSERT_TRUE(sim_.Set("model", "DM47UV"));
    EXPECT_STREQ(execute_("CONNECT"), "");
    EXPECT_EQ(errorCode_(), 20488);
}

TEST_F(ConnectTest, SecondThreadWaitsFifteenSecondsForThePortLock) {
    ASSERT_EQ(ConnectFresh(), 1) << errorText_();
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Param Get ColorSpace").Delay(17000)));
    std::string slowReply;
    std::thread holder([&] { slowReply = send_("Param Get ColorSpace", 25000); });
    ASSERT_GE(sim_.WaitFor("Param Get ColorSpace", 5000), 0);
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(setNormalMode_(), 0);
    ULONGLONG waited = GetTickCount64() - start;
    EXPECT_EQ(errorCode_(), 20497);
    EXPECT_STREQ(errorText_(), "LockPort FAILED");
    EXPECT_GE(waited, 14900u);
    EXPECT_LT(waited, 16900u);
    holder.join();
    EXPECT_EQ(slowReply, "Param 0x0 1");
    EXPECT_EQ(isConnected_(), 1);
}

}  // namespace
