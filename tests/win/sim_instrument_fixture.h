// The driver's instrument object wired to an in-process simulated instrument: the
// Bluetooth link's seam hands out a loopback TCP socket to a server that feeds the
// simulator. The object's operations are then called directly, as the exports do.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "control/instrument.h"
#include "control/model_profile.h"
#include "sim/core/instrument.h"
#include "support/link_fakes.h"
#include "support/link_servers.h"

class SimInstrumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_instrument.LoadModelProfile();
        fakes_.paired.push_back({L"Dize-Sim", 0x001122334455ull});
        fakes_.tcpPort = server_.Port();
        g_instrument.links.current = &g_instrument.links.bluetooth;
        ASSERT_EQ(g_instrument.links.bluetooth.OpenPort("Dize-Sim"), 1) << g_instrument.links.bluetooth.GetErrorText();
        g_instrument.measurement.Reset();
        g_instrument.calibration.Reset();
        g_instrument.links.polling = 1;
    }
    void TearDown() override {
        g_instrument.Disconnect();
        g_modelProfile.modelCode = kModelCode;
    }

    void SetSim(const char* key, const std::string& value) {
        std::string error;
        ASSERT_TRUE(sim_.SetValue(key, value, error)) << error;
    }
    std::vector<std::string> Sent() const { return sim_.Log().Texts(); }
    void ClearSent() { sim_.Log().Clear(); }

    linktest::WinsockScope winsock_;
    sim::Instrument sim_;
    linktest::TcpSimServer server_{sim_};
    linktest::BluetoothFakes fakes_;
};

// A spectrum whose every value differs from the simulator's default ones.
inline std::string DistinctSpectrum(double base) {
    std::string text;
    for (int i = 0; i < kWavelengthCount; ++i) {
        char number[32];
        snprintf(number, sizeof number, "%s%.4f", i ? " " : "", base + 0.5 * i);
        text += number;
    }
    return text;
}

// Milliseconds on a monotonic clock finer than the tick count.
inline double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
