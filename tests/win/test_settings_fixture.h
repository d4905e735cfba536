// The instrument object of the static library wired to an in-process simulated
// instrument: the Bluetooth link's socket goes to a loopback TCP server in front of a
// sim::Instrument, so a test calls the driver and asserts on what the instrument
// received, in order. Each test gets its own settings file and model code.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "control/instrument.h"
#include "control/model_profile.h"
#include "base/log.h"
#include "base/module_state.h"
#include "sim/core/instrument.h"
#include "support/link_fakes.h"
#include "support/link_servers.h"

class InstrumentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, dir);
        settingsPath_ = std::string(dir) + "cfg_test_" + std::to_string(GetCurrentProcessId()) + ".ini";
        DeleteFileA(settingsPath_.c_str());
        g_settingsPath = settingsPath_;
        savedModel_ = g_modelProfile.modelCode;
        savedDefault_ = g_modelProfile.defaultConfigCode;
        UseModel(197);
        g_instrument.identity.Reset();
        g_instrument.settings.Reset();
        fakes_.paired = {{L"Dize_4711", 0x001A7DDA7113ull}, {L"Other_1", 0x001A7DDA7114ull}};
        fakes_.tcpPort = server_.Port();
    }
    void TearDown() override {
        g_instrument.links.bluetooth.ClosePort();
        g_modelProfile.modelCode = savedModel_;
        g_modelProfile.defaultConfigCode = savedDefault_;
        DeleteFileA(settingsPath_.c_str());
    }

    static void UseModel(int code) {
        g_modelProfile.modelCode = code;
        const ModelRow* row = FindModelRow(code);
        g_modelProfile.defaultConfigCode = row ? row->defaultConfigCode : "";
    }

    // Opens the link to the simulator and forgets what the opening sent.
    void ConnectSim() {
        ASSERT_EQ(g_instrument.links.bluetooth.OpenPort("Dize_4711"), 1) << g_instrument.links.bluetooth.GetErrorText();
        g_instrument.links.current = &g_instrument.links.bluetooth;
        ASSERT_TRUE(g_instrument.IsConnected());
        sim_.Log().Clear();
    }

    void SetParams(const std::vector<std::pair<const char*, const char*>>& params) {
        sim_.Modify([&](sim::InstrumentState& s) {
            for (const auto& p : params) s.SetParam(p.first, p.second);
        });
    }
    std::string Param(const char* name) {
        auto value = sim_.GetValue(std::string("param.") + name);
        return value ? *value : std::string("<none>");
    }

    std::vector<std::string> Sent() const { return sim_.Log().Texts(); }

    std::string Stored(const char* key) const {
        char buffer[512] = {};
        GetPrivateProfileStringA("Options", key, "<missing>", buffer, sizeof buffer, settingsPath_.c_str());
        return buffer;
    }
    void Store(const char* key, const std::string& value) const {
        WritePrivateProfileStringA("Options", key, value.c_str(), settingsPath_.c_str());
    }

    linktest::WinsockScope winsock_;
    sim::Instrument sim_;
    linktest::TcpSimServer server_{sim_};
    linktest::BluetoothFakes fakes_;
    std::string settingsPath_;
    int savedModel_ = 0;
    std::string savedDefault_;
};

// Prints a command list on failure.
inline std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}
