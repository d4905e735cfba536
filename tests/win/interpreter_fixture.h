// The instrument object wired to an in-process simulated instrument for the
// interpreter's tests, with the firmware commands those tests script, and a check
// of interpreter lines against what the instrument received.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/module_state.h"
#include "control/instrument.h"
#include "dialogs/config_dialog.h"
#include "include/spectro_driver.h"
#include "tests/win/test_settings_fixture.h"

struct LineCase {
    std::string line;
    std::string reply;
    int code;
    // What the instrument received, in order; nothing means the row's commands are
    // checked elsewhere.
    std::optional<std::vector<std::string>> sent;
};

class InterpreterTest : public InstrumentFixture {
protected:
    void SetUp() override {
        InstrumentFixture::SetUp();
        g_instrument.LoadModelProfile();
        UseModel(197);
        g_instrument.calibration.Reset();
        g_instrument.measurement.Reset();
        // A failing connect would otherwise wait for a person to close its message box.
        savedMessageBoxes_ = g_messageBoxes;
        g_messageBoxes = 0;
        // The UV target's two commands and a standard's reflectance read, as the firmware
        // answers them.
        sim_.Register("caluv set", [](sim::CommandContext&) { return sim::Reply::Ok(); });
        sim_.Register("caluv store", [](sim::CommandContext&) { return sim::Reply::Ok(); });
        sim_.Register("standard get refl", [](sim::CommandContext&) { return sim::Reply::Ok("1.5 2.5"); });
        ConnectSim();
        // A folder of its own, current while the test runs, for the files it writes.
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "interp_" + std::to_string(GetCurrentProcessId()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CreateDirectoryA(folder_.c_str(), nullptr);
        GetCurrentDirectoryA(MAX_PATH, previousFolder_);
        SetCurrentDirectoryA(folder_.c_str());
    }
    void TearDown() override {
        g_configDialog = RunConfigDialog;
        g_instrument.Disconnect();
        SetCurrentDirectoryA(previousFolder_);
        g_messageBoxes = savedMessageBoxes_;
        InstrumentFixture::TearDown();
    }

    std::string InFolder(const std::string& name) const { return folder_ + "\\" + name; }

    void Check(const std::vector<LineCase>& cases) {
        for (const LineCase& c : cases) {
            SCOPED_TRACE("line \"" + c.line + "\"");
            sim_.Log().Clear();
            SetLastErrorCode(12345);
            const char* reply = Execute(c.line.c_str());
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(reply, c.reply);
            EXPECT_EQ(LastErrorCode(), c.code) << LastErrorText();
            if (c.sent) {
                EXPECT_EQ(Sent(), *c.sent) << Lines(Sent());
            }
        }
    }

    std::string folder_;
    char previousFolder_[MAX_PATH] = {};
    int savedMessageBoxes_ = 0;
};

using Commands = std::vector<std::string>;
const Commands kNothing;
