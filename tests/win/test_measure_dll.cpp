// End to end through the real DLL: Connect over a COM port to the native simulator
// on a pseudo-terminal, then measurement, triggered measurements, identity and
// calibration steps through the exports.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sim/core/control_protocol.h"
#include "support/dll_sandbox.h"
#include "support/link_fakes.h"
#include "support/link_sim_process.h"

namespace {

using IntFn = int (*)();
using FloatFn = float (*)(int, int);
using TextFn = const char* (*)();
using StepFn = int (*)(const char*);

// Used both to start the simulator and in the Connection entry of the ini file, so the driver and
// the simulator meet on the same port.
constexpr int kComPort = 43;

// A steady clock, so differences between two calls stay right even if the system time is changed
// during a test.
double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Builds 31 values rising by 0.25: a base of 12.5 gives "12.5000 12.7500" and so on up to
// "20.0000". The bases used here and the quarter steps are exact in binary, which lets
// ExpectSpectra compare without a tolerance.
std::string Spectrum(double base) {
    std::string text;
    for (int i = 0; i < 31; ++i) {
        char number[32];
        snprintf(number, sizeof number, "%s%.4f", i ? " " : "", base + 0.25 * i);
        text += number;
    }
    return text;
}

// One simulator process serves the whole suite, while each test loads and connects its own copy of
// the DLL. Test bodies therefore begin already connected.
class DriverOverCom : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        winsock_ = new linktest::WinsockScope;
        sim_ = new linktest::SimProcess;
        std::string error;
        // A failed start is only recorded here; SetUp asserts on it, so each test fails with the
        // reason instead of running without a simulator.
        if (!sim_->Start(kComPort, error)) startError_ = error;
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the simulator goes while the Winsock scope it was started
        // under still exists.
        delete sim_;
        sim_ = nullptr;
        delete winsock_;
        winsock_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(startError_.empty()) << startError_;
        // The simulator outlives each test, so faults and values set by an earlier one must not
        // carry over.
        Request("reset");
        std::string root = MakeTempFolder("measdll");
        data_ = root + "\\data";
        CreateDirectoryA(data_.c_str(), nullptr);
        WritePrivateProfileStringA("Options", "Connection", ("COM" + std::to_string(kComPort) + " Dize").c_str(),
                                   (data_ + "\\Zu47VE+ZUZ.ini").c_str());
        dll_ = std::make_unique<DllSandbox>(root + "\\host", "[Data]\r\nPath=" + data_ + "\r\n[Options]\r\n");
        ASSERT_TRUE(dll_->Load());
        ASSERT_EQ(Int("Connect"), 1) << Text("GetLastErrorString");
    }
    void TearDown() override {
        // Google Test runs TearDown even when an assertion in SetUp failed, so dll_ may still be
        // null and the export may not be found.
        if (dll_) {
            if (auto disconnect = dll_->Get<IntFn>("Disconnect")) disconnect();
            dll_->Unload();
        }
    }

    static std::string Request(const std::string& line) {
        std::string answer;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(sim_->Request(line, answer)) << line;
        EXPECT_EQ(answer.rfind("OK", 0), 0u) << line << ": " << answer;
        return answer;
    }
    int Int(const char* name) { return dll_->Get<IntFn>(name)(); }
    std::string Text(const char* name) { return dll_->Get<TextFn>(name)(); }
    float Value(int set, int index) { return dll_->Get<FloatFn>("GetSpectralData")(set, index); }
    std::vector<std::string> Sent() {
        std::vector<std::string> texts;
        for (const auto& e : sim_->Log()) texts.push_back(e.Text());
        return texts;
    }
    // Counts log entries equal to the whole text, not ones that merely contain it.
    long Count(const std::string& text) {
        auto sent = Sent();
        return static_cast<long>(std::count(sent.begin(), sent.end(), text));
    }
    // Set 0 holds the SPIN values and set 1 the SPEX values, matching the order of the arguments.
    void ExpectSpectra(double spin, double spex) {
        for (int i = 0; i < 31; ++i) {
            EXPECT_EQ(Value(0, i), static_cast<float>(spin + 0.25 * i)) << i;
            EXPECT_EQ(Value(1, i), static_cast<float>(spex + 0.25 * i)) << i;
        }
    }

    static linktest::WinsockScope* winsock_;
    static linktest::SimProcess* sim_;
    static std::string startError_;
    std::string data_;
    std::unique_ptr<DllSandbox> dll_;
};

linktest::WinsockScope* DriverOverCom::winsock_ = nullptr;
linktest::SimProcess* DriverOverCom::sim_ = nullptr;
std::string DriverOverCom::startError_;

TEST_F(DriverOverCom, MeasureGivesTheSimulatorsValuesForBothSets) {
    Request("set spin " + Spectrum(12.5));
    Request("set spex " + Spectrum(61.0));
    ASSERT_EQ(Int("Measure"), 1) << Text("GetLastErrorString");
    EXPECT_EQ(Int("IsDataReady"), 1);
    ExpectSpectra(12.5, 61.0);
    // Reading the values lowers the flag. Asking for it does not: the trigger test below sees 1
    // twice in a row.
    EXPECT_EQ(Int("IsDataReady"), 0);
}

// A value that no float holds reaches the host as 0, like a word that is no number.
TEST_F(DriverOverCom, AValueNoFloatHoldsGivesZero) {
    Request("set spex " + Spectrum(61.0));
    // The largest float is about 3.4028e38, so 3.5e38 is just too big while 3.4e38 still fits and
    // must come through unchanged.
    const char* const words[] = {"1e40", "3.5e38", "-1e40", "3.4e38"};
    std::string reply = "Meas 0x0";
    for (const char* word : words) reply += std::string(" ") + word;
    for (int i = 4; i < 31; ++i) reply += " 2.5";
    // Only the SPIN reading gets the altered reply; the SPEX check at the end shows that the other
    // set is unaffected.
    Request("fault " + sim::FormatFaultOptions(sim::Fault::Matching("Meas Get SPIN").Reply(reply)));
    ASSERT_EQ(Int("Measure"), 1) << Text("GetLastErrorString");
    EXPECT_EQ(Value(0, 0), 0.0f);
    EXPECT_EQ(Value(0, 1), 0.0f);
    EXPECT_EQ(Value(0, 2), 0.0f);
    EXPECT_EQ(Value(0, 3), 3.4e38f);
    for (int i = 4; i < 31; ++i) EXPECT_EQ(Value(0, i), 2.5f) << i;
    EXPECT_EQ(Value(1, 0), 61.0f);
}

// Firmware that closes its frames with another byte than 0x7F is understood all the same.
TEST_F(DriverOverCom, FramesClosedByAnotherByteConnectAndMeasure) {
    // SetUp has already connected with ordinary frames, so the test disconnects and sets the fault
    // first, making the new Connect meet the odd closing byte too.
    ASSERT_EQ(Int("Disconnect"), 1);
    Request("fault " + sim::FormatFaultOptions(sim::Fault::Matching("*").Times(0).BadEnd(0x0D)));
    ASSERT_EQ(Int("Connect"), 1) << Text("GetLastErrorString");
    Request("set spin " + Spectrum(7.5));
    Request("set spex " + Spectrum(40.0));
    ASSERT_EQ(Int("Measure"), 1) << Text("GetLastErrorString");
    ExpectSpectra(7.5, 40.0);
    EXPECT_EQ(Text("GetSerialNum"), "1234567");
}

TEST_F(DriverOverCom, ATriggeredMeasurementAppearsWithinOnePollCycle) {
    Request("set spin " + Spectrum(3.0));
    Request("set spex " + Spectrum(33.0));
    Request("clearlog");
    // Right after a poll, so the trigger waits a whole cycle at most.
    Request("wait match=meas* timeout=3000");
    double start = NowMs();
    Request("trigger");
    while (!Int("IsDataReady") && NowMs() - start < 2000) Sleep(2);
    double took = NowMs() - start;
    // The loop also ends after 2000 ms, so this tells data that arrived from a timeout.
    ASSERT_EQ(Int("IsDataReady"), 1);
    // A cycle's 250 ms, and time for the exchanges over the COM port on a loaded machine.
    EXPECT_LE(took, 250.0 + 750.0);
    ExpectSpectra(3.0, 33.0);
}

TEST_F(DriverOverCom, RefusedMeasurementsGiveTheirErrorsAndPauses) {
    struct Case {
        int status;
        int lastError;
    };
    // Statuses 132, 133 and 142 all become the driver's own code 20489, while 148 is passed on
    // unchanged.
    const Case cases[] = {{132, 20489}, {133, 20489}, {142, 20489}, {148, 148}};
    for (const Case& c : cases) {
        Request("fault " + sim::FormatFaultOptions(sim::Fault::Matching("Meas").Status(c.status)));
        double start = NowMs();
        EXPECT_EQ(Int("Measure"), 0) << c.status;
        // A refused Measure must hold its caller for about half a second before returning.
        EXPECT_GE(NowMs() - start, 499.0) << c.status;
        EXPECT_EQ(Int("GetLastErrorCode"), c.lastError) << c.status;
        if (c.lastError == 20489) {
            EXPECT_EQ(Text("GetLastErrorString"), "FAILED Measure:  Needs Calibration");
        }
        EXPECT_EQ(Int("IsDataReady"), 0);
    }
}

TEST_F(DriverOverCom, ABusyMeasIsPolledToItsEnd) {
    sim::BusyRule rule;
    rule.pattern = "Meas";
    rule.waitMs = 40;
    rule.totalMs = 400;
    rule.polls = 2;
    rule.times = 1;
    Request("busy " + sim::FormatBusyOptions(rule));
    Request("set spin " + Spectrum(7.0));
    Request("set spex " + Spectrum(8.0));
    // Clears the log after the setup, so the count below covers only what follows.
    Request("clearlog");
    ASSERT_EQ(Int("Measure"), 1) << Text("GetLastErrorString");
    // Two polls from the rule, plus the one that finds the measurement finished.
    EXPECT_EQ(Count("Meas DONE?"), 3);
    ExpectSpectra(7.0, 8.0);
}

TEST_F(DriverOverCom, IdentityThroughTheExports) {
    EXPECT_EQ(Text("GetSerialNum"), "1234567");
    std::string attributes = Text("GetMeasAttributes");
    // Compares only the beginning, so further attributes may follow Aperture.
    EXPECT_EQ(attributes.rfind("Mfg=Dudarid:Model=Zu47VE+ZUZ:Serial Number=1234567:Mode=Reflectance:"
                               "Angles=SPIN / SPEX:Calibration Status=Calibrated:Aperture=Medium:",
                               0),
              0u)
        << attributes;
    EXPECT_EQ(Text("GetCalibrationStandard"), "OTHER");
}

TEST_F(DriverOverCom, APendingStepEndsThroughTheStatusThread) {
    Request("set param.MeasTriggerMode 0");
    EXPECT_EQ(Text("GetCalMode"), "Software");
    EXPECT_EQ(Text("GetCalSteps"), "White;Black");
    Request("set cal.start 7");
    Request("set cal.polls 2");
    // The step is accepted in lower case although GetCalSteps lists it as "White". It returns with
    // the step still pending, hence progress 1 next.
    ASSERT_EQ(dll_->Get<StepFn>("CalibrateStep")("white"), 1);
    EXPECT_EQ(Int("GetCalProgress"), 1);
    // The test only asks for the progress here, so the driver must finish the step in the
    // background. The 3000 ms limit keeps a stuck step from hanging the test.
    double start = NowMs();
    while (Int("GetCalProgress") == 1 && NowMs() - start < 3000) Sleep(10);
    EXPECT_EQ(Int("GetCalProgress"), 0);
    // As with the busy measurement, two pending polls and a final one make three.
    EXPECT_EQ(Count("CalWhite Done?"), 3);
}

TEST_F(DriverOverCom, CalStatusExportGivesTheStateCode) {
    EXPECT_EQ(Int("GetCalStatus"), 0);
    Request("set calibrated 0");
    Request("set cal.status 132");
    // The instrument's status 132 reaches the host as state 4, not as the raw number.
    EXPECT_EQ(Int("GetCalStatus"), 4);
    EXPECT_EQ(Int("BlackCal"), 1);
    EXPECT_EQ(Int("WhiteCal"), 1);
    // Checked only after both steps, so it does not show which of them restores state 0.
    EXPECT_EQ(Int("GetCalStatus"), 0);
}

}  // namespace
