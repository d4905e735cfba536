// The real DLL in a sandbox of its own, connecting over a COM port to the native
// simulator that the CTest fixture started (SPECTRO_SIM_STATE names its state file).
// The sandbox runs in app-local mode, so no message box can block a test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/dll_sandbox.h"
#include "tests/support/sim_client.h"

namespace conntest {

using IntFn = int (*)();
using TextFn = const char* (*)();
using TextInFn = const char* (*)(const char*);
using SendFn = const char* (*)(const char*, int);

// "COM<n>" of the simulator's pseudo-terminal (".../dosdevices/com<n>").
inline std::string SimComPort() {
    std::string link = sim::SimClient::StateValue("SIM_LINK");
    size_t com = link.rfind("com");
    return com == std::string::npos ? std::string() : "COM" + link.substr(com + 3);
}

// The commands the simulator received, without the status thread's polls.
inline std::vector<std::string> WithoutPolls(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& t : texts)
        if (t != "meas done?") out.push_back(t);
    return out;
}

class ConnectedDriver : public ::testing::Test {
protected:
    // Spectro.ini's Options lines for this fixture (Debug, Profile).
    virtual std::string Options() const { return "Profile=1\r\n"; }

    void SetUp() override {
        ASSERT_TRUE(sim_.Connect()) << sim_.LastError();
        ASSERT_TRUE(sim_.Reset());
        port_ = SimComPort();
        ASSERT_FALSE(port_.empty()) << "no simulator fixture (SPECTRO_SIM_STATE)";
        std::string root = MakeTempFolder("conn");
        data_ = root + "\\data";
        CreateDirectoryA(data_.c_str(), nullptr);
        WriteConnection(port_ + " Dize");
        dll_ = std::make_unique<DllSandbox>(root + "\\host",
                                            "[Data]\r\nPath=" + data_ + "\r\n[Options]\r\n" + Options());
        ASSERT_TRUE(dll_->Load());
        connect_ = dll_->Get<IntFn>("Connect");
        disconnect_ = dll_->Get<IntFn>("Disconnect");
        isConnected_ = dll_->Get<IntFn>("IsConnected");
        errorCode_ = dll_->Get<IntFn>("GetLastErrorCode");
        errorText_ = dll_->Get<TextFn>("GetLastErrorString");
        serial_ = dll_->Get<TextFn>("GetSerialNum");
        execute_ = dll_->Get<TextInFn>("Execute");
        send_ = dll_->Get<SendFn>("SendCommand");
        setNormalMode_ = dll_->Get<IntFn>("SetNormalMode");
        option_ = dll_->Get<TextInFn>("GetOption");
        ASSERT_TRUE(connect_ && disconnect_ && isConnected_ && errorCode_ && errorText_ && serial_ && execute_ &&
                    send_ && setNormalMode_ && option_);
    }

    void TearDown() override {
        if (disconnect_) disconnect_();
        if (dll_) dll_->Unload();
        sim_.ClearFaults();
    }

    // The per-driver settings file: data folder, model string, ".ini".
    void WriteConnection(const std::string& value) {
        WritePrivateProfileStringA("Options", "Connection", value.c_str(), (data_ + "\\Zu47VE+ZUZ.ini").c_str());
    }

    std::string DriverLog() const { return ReadWholeFile(data_ + "\\spectro.log"); }

    // Connects with the simulator's log emptied first; the log then holds this connect.
    int ConnectFresh() {
        sim_.ClearLog();
        return connect_();
    }

    sim::SimClient sim_;
    std::string port_;
    std::string data_;
    std::unique_ptr<DllSandbox> dll_;
    IntFn connect_ = nullptr;
    IntFn disconnect_ = nullptr;
    IntFn isConnected_ = nullptr;
    IntFn errorCode_ = nullptr;
    TextFn errorText_ = nullptr;
    TextFn serial_ = nullptr;
    TextInFn execute_ = nullptr;
    SendFn send_ = nullptr;
    IntFn setNormalMode_ = nullptr;
    TextInFn option_ = nullptr;
};

}  // namespace conntest
