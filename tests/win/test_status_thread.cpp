// The status thread against the simulated instrument: triggered measurements, the
// port lock it only tries, pending calibration steps, polling off, link failures,
// and what it does while the link is closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/port_lock.h"
#include "sim_instrument_fixture.h"

namespace {

// One cycle sleeps 250 ms; an exchange with the in-process simulator takes a few, but
// a loaded machine can hold the thread back for hundreds.
constexpr double kCycleMs = 250.0;
constexpr double kSlackMs = 750.0;
// A stop that missed the thread's end would wait out a slice of 1000 ms.
constexpr double kStopMs = 750.0;

class StatusThreadTest : public SimInstrumentTest {
protected:
    void SetUp() override {
        SimInstrumentTest::SetUp();
        ASSERT_TRUE(g_instrument.StartStatusThread());
    }
    void TearDown() override {
        g_instrument.StopStatusThread();
        SimInstrumentTest::TearDown();
    }
    long Count(const std::string& text) const {
        auto sent = Sent();
        return static_cast<long>(std::count(sent.begin(), sent.end(), text));
    }
    // Waits for the data-ready flag; the milliseconds it took, or -1.
    double WaitDataReady(double limitMs) {
        double start = NowMs();
        while (NowMs() - start < limitMs) {
            if (g_instrument.IsDataReady()) return NowMs() - start;
            Sleep(2);
        }
        return -1;
    }
    static FILETIME ThreadCpu(HANDLE thread) {
        FILETIME created, exited, kernel, user;
        GetThreadTimes(thread, &created, &exited, &kernel, &user);
        ULARGE_INTEGER k{{kernel.dwLowDateTime, kernel.dwHighDateTime}};
        ULARGE_INTEGER u{{user.dwLowDateTime, user.dwHighDateTime}};
        ULARGE_INTEGER sum;
        sum.QuadPart = k.QuadPart + u.QuadPart;
        return FILETIME{sum.LowPart, sum.HighPart};
    }
    static double CpuMs(const FILETIME& t) {
        ULARGE_INTEGER v{{t.dwLowDateTime, t.dwHighDateTime}};
        return v.QuadPart / 10000.0;
    }
};

TEST_F(StatusThreadTest, ATriggeredMeasurementArrivesWithinOneCycle) {
    SetSim("spin", DistinctSpectrum(5.0));
    SetSim("spex", DistinctSpectrum(40.0));
    // Start right after a poll, so the wait is a whole cycle at most.
    std::size_t from = sim_.Log().Size();
    ASSERT_GE(sim_.Log().WaitFor("meas done?", 2000, from), 0);
    sim_.TriggerMeasurement();
    double took = WaitDataReady(kCycleMs + kSlackMs + 500);
    ASSERT_GE(took, 0.0);
    EXPECT_LE(took, kCycleMs + kSlackMs);
    EXPECT_EQ(g_instrument.GetSpectralData(0, 0), 5.0f);
    EXPECT_EQ(g_instrument.GetSpectralData(1, 30), 55.0f);
    EXPECT_EQ(g_instrument.IsDataReady(), 0);
    EXPECT_EQ(Count("Meas Get SPIN"), 1);
    EXPECT_EQ(Count("Meas Get SPEX"), 1);
}

// The flag never rises before the new values are in: a host that sees it reads the
// spectrum of the measurement it announces, for each of several in a row.
TEST_F(StatusThreadTest, DataReadyNeverComesBeforeItsData) {
    for (int k = 1; k <= 4; ++k) {
        SetSim("spin", DistinctSpectrum(10.0 * k));
        SetSim("spex", DistinctSpectrum(10.0 * k + 3));
        sim_.TriggerMeasurement();
        ASSERT_GE(WaitDataReady(2000), 0.0) << k;
        for (int i = 0; i < kWavelengthCount; ++i) {
            ASSERT_EQ(g_instrument.GetSpectralData(0, i), static_cast<float>(10.0 * k + 0.5 * i)) << k << " " << i;
            ASSERT_EQ(g_instrument.GetSpectralData(1, i), static_cast<float>(10.0 * k + 3 + 0.5 * i)) << k << " " << i;
        }
    }
}

TEST_F(StatusThreadTest, NoPollWhileTheHostHoldsThePortLock) {
    ASSERT_TRUE(LockPort());
    ClearSent();
    Sleep(800);
    EXPECT_EQ(Count("meas done?"), 0);
    UnlockPort();
    EXPECT_GE(sim_.Log().WaitFor("meas done?", static_cast<int>(kCycleMs + kSlackMs)), 0);
}

TEST_F(StatusThreadTest, PollAnswersChangeTheCalibratedFlag) {
    struct Case {
        int status;
        int calibratedAfter;
    };
    const Case cases[] = {{142, 0}, {131, 0}, {132, 0}, {133, 0}, {7, 1}, {2, 1}};
    for (const Case& c : cases) {
        g_instrument.calibration.calibrated = 1;
        std::size_t from = sim_.Log().Size();
        sim_.Arm(sim::Fault::Matching("meas done?").Status(c.status));
        ASSERT_GE(sim_.Log().WaitFor("meas done?", 2000, from), 0);
        // The reply is handled once the next poll has been sent.
        ASSERT_GE(sim_.Log().WaitFor("meas done?", 2000, sim_.Log().Size()), 0);
        EXPECT_EQ(g_instrument.calibration.calibrated, c.calibratedAfter) << c.status;
    }
}

TEST_F(StatusThreadTest, APendingStepIsPolledToItsEnd) {
    SetSim("cal.start", "5");
    SetSim("cal.polls", "2");
    ASSERT_TRUE(LockPort());
    ASSERT_EQ(g_instrument.WhiteCal(), 1);
    UnlockPort();
    EXPECT_EQ(g_instrument.GetCalProgress(), 1);
    double start = NowMs();
    while (g_instrument.GetCalProgress() == 1 && NowMs() - start < 3000) Sleep(10);
    EXPECT_EQ(g_instrument.GetCalProgress(), 0);
    EXPECT_EQ(Count("CalWhite Done?"), 3);
}

TEST_F(StatusThreadTest, WithPollingOffTriggeredMeasurementsStayOnTheInstrument) {
    g_instrument.links.polling = 0;
    ClearSent();
    sim_.TriggerMeasurement();
    EXPECT_LT(WaitDataReady(800), 0.0);
    EXPECT_TRUE(Sent().empty());
    g_instrument.links.polling = 1;
    EXPECT_GE(WaitDataReady(kCycleMs + kSlackMs + 200), 0.0);
}

TEST_F(StatusThreadTest, ALinkFailureDisconnectsOnTheThreadAndEndsIt) {
    sim_.Arm(sim::Fault::Matching("meas done?").Drop());
    double start = NowMs();
    while (g_instrument.links.statusThreadRunning != 0 && NowMs() - start < 5000) Sleep(10);
    EXPECT_EQ(g_instrument.links.statusThreadRunning, 0);
    EXPECT_EQ(g_instrument.IsConnected(), 0);
    EXPECT_EQ(g_instrument.links.stopFlag, 1);
}

// A thread that ended its own connection may still be on its way out of the driver's
// code when the host disconnects; the host's disconnect returns only once it is out,
// so an unload right after cannot unmap code the thread still runs.
TEST_F(StatusThreadTest, HostDisconnectWaitsForAThreadThatEndedItself) {
    std::vector<std::unique_ptr<linktest::TcpSimServer>> servers;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            servers.push_back(std::make_unique<linktest::TcpSimServer>(sim_));
            fakes_.tcpPort = servers.back()->Port();
            ASSERT_EQ(g_instrument.links.bluetooth.OpenPort("Dize-Sim"), 1);
            ASSERT_TRUE(g_instrument.StartStatusThread());
        }
        sim_.Arm(sim::Fault::Matching("meas done?").Drop());
        // Spins rather than sleeps: the disconnect must follow the link's close at once.
        const double start = NowMs();
        while (g_instrument.IsConnected() == 1 && NowMs() - start < 5000) {
        }
        ASSERT_EQ(g_instrument.IsConnected(), 0);
        g_instrument.Disconnect();
        EXPECT_EQ(g_instrument.links.statusThreadRunning, 0);
        EXPECT_EQ(g_instrument.links.statusThread, nullptr);
    }
}

// A thread that ended itself does not keep a later connection's thread from polling,
// nor clear its running mark.
TEST_F(StatusThreadTest, ANewThreadPollsAfterOneEndedItself) {
    sim_.Arm(sim::Fault::Matching("meas done?").Drop());
    double start = NowMs();
    while (g_instrument.links.statusThreadRunning != 0 && NowMs() - start < 5000) Sleep(10);
    ASSERT_EQ(g_instrument.IsConnected(), 0);

    linktest::TcpSimServer again(sim_);
    fakes_.tcpPort = again.Port();
    ASSERT_EQ(g_instrument.links.bluetooth.OpenPort("Dize-Sim"), 1);
    ASSERT_TRUE(g_instrument.StartStatusThread());
    EXPECT_NE(g_instrument.links.statusThreadRunning, 0);
    SetSim("spin", DistinctSpectrum(2.0));
    sim_.TriggerMeasurement();
    EXPECT_GE(WaitDataReady(kCycleMs + kSlackMs + 200), 0.0);
    EXPECT_EQ(g_instrument.GetSpectralData(0, 0), 2.0f);
    g_instrument.StopStatusThread();
    g_instrument.Disconnect();
}

// With the link closed the thread sends nothing and stays asleep, and a stop
// request still ends it at once.
TEST_F(StatusThreadTest, ClosedLinkMeansNoPollsAndNoSpinning) {
    g_instrument.links.bluetooth.ClosePort();
    Sleep(300);
    ClearSent();
    FILETIME before = ThreadCpu(g_instrument.links.statusThread);
    Sleep(1000);
    FILETIME after = ThreadCpu(g_instrument.links.statusThread);
    EXPECT_TRUE(Sent().empty());
    EXPECT_LT(CpuMs(after) - CpuMs(before), 20.0);

    double start = NowMs();
    g_instrument.StopStatusThread();
    EXPECT_LT(NowMs() - start, kStopMs);
    EXPECT_EQ(g_instrument.links.statusThreadRunning, 0);
}

TEST_F(StatusThreadTest, StopReturnsSoonAfterTheThreadEnds) {
    Sleep(120);
    double start = NowMs();
    g_instrument.StopStatusThread();
    EXPECT_LT(NowMs() - start, kStopMs);
    EXPECT_EQ(g_instrument.links.statusThreadRunning, 0);
    EXPECT_EQ(g_instrument.links.statusThread, nullptr);
}

}  // namespace
