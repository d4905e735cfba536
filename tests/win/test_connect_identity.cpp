// What identification leaves in the instrument object: firmware, aperture, suffix,
// transforms, name, Bluetooth permission and the profiling dates judged by an
// injected clock. The driver is linked in, so its members can be read; the
// instrument is the native simulator on the fixture's COM port.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "control/identity_text.h"
#include "control/instrument.h"
#include "control/model_profile.h"
#include "base/module_state.h"
#include "include/spectro_driver.h"
#include "tests/win/test_connect_rig.h"

namespace {

// The clock is handed to the driver as a plain function, which can capture nothing, so the time it
// returns sits in this global. A test that wants another day changes the value before it calls
// Connect.
std::time_t g_now = 0;
std::time_t FixedClock() { return g_now; }

// Takes calendar numbers as written and shifts them to what std::tm expects: 2024, 3 becomes
// tm_year 124, tm_mon 2. A tm_isdst of -1 lets mktime work out daylight saving for that date; a
// fixed 0 or 1 could move the result by an hour.
std::time_t LocalTime(int year, int month, int day, int hour) {
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Drives the linked-in driver through its process-wide globals, which outlive a single test. SetUp
// therefore puts the ones these tests depend on into a known state, and a test may change them
// freely.
class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim_.Connect()) << sim_.LastError();
        ASSERT_TRUE(sim_.Reset());
        const std::string port = conntest::SimComPort();
        ASSERT_FALSE(port.empty()) << "no simulator fixture (SPECTRO_SIM_STATE)";
        const std::string folder = MakeTempFolder("identity");
        g_settingsPath = folder + "\\Zu47VE+ZUZ.ini";
        // The link word is case-sensitive: with a lower-case "dize" the driver takes the setting
        // to mean USB and never opens the COM port.
        WritePrivateProfileStringA("Options", "Connection", (port + " Dize").c_str(), g_settingsPath.c_str());
        g_appLocalMode = 1;
        g_deviceServiceMode = 0;
        g_messageBoxes = 0;
        g_legacy = 0;
        g_instrument.LoadModelProfile();
        g_now = LocalTime(2024, 3, 10, 12);
        g_instrument.identificationClock = FixedClock;
    }

    // Runs even when an assertion in SetUp fails, so it must cope with a driver that never
    // connected. Disconnect comes first because it ends the status thread, which could otherwise
    // still be running while the members below change.
    void TearDown() override {
        Disconnect();
        g_instrument.identificationClock = nullptr;
        g_instrument.links.polling = 1;
        g_appLocalMode = 1;
        g_deviceServiceMode = 0;
        g_legacy = 0;
        sim_.ClearFaults();
    }

    sim::SimClient sim_;
};

TEST_F(IdentityTest, FirmwareApertureTransformsNameAndBluetooth) {
    ASSERT_TRUE(sim_.Set("transforms", "TransformA X1 Y2"));
    ASSERT_TRUE(sim_.Set("aperture", "small"));
    ASSERT_TRUE(sim_.Set("bluetooth", "0"));
    ASSERT_EQ(Connect(), 1) << GetLastErrorString();
    EXPECT_EQ(g_instrument.identity.reportedModel, "Zu47VE+ZUZ");
    EXPECT_FLOAT_EQ(g_instrument.identity.firmwareVersion, 2.10f);
    EXPECT_EQ(g_instrument.identity.firmwareBuild, 345);
    EXPECT_EQ(g_instrument.identity.firmwareVersionText, "2.10.345");
    EXPECT_EQ(g_instrument.identity.aperture, "Small");
    // The first word of the reply is dropped, "OFF" is put in front and the rest is joined with
    // semicolons: "TransformA X1 Y2" gives "OFF;X1;Y2".
    EXPECT_EQ(g_instrument.settings.transformList, "OFF;X1;Y2");
    EXPECT_EQ(g_instrument.identity.modelSuffix, "NA");
    EXPECT_EQ(g_instrument.identity.instrumentName, "NA");  // the instrument has no name
    EXPECT_EQ(g_instrument.identity.bluetoothPermission, "No");
    EXPECT_EQ(g_instrument.identity.serialNumber, "1234567");
    EXPECT_EQ(g_instrument.identity.profilingStatus, "NA");  // no profile loaded
    EXPECT_EQ(g_instrument.identity.profilingExpiration, "NA");

    // Disconnecting resets what was read about the current setup, but the serial number and model
    // of the last instrument stay readable.
    Disconnect();
    EXPECT_EQ(g_instrument.identity.aperture, "Unknown");
    EXPECT_EQ(g_instrument.settings.selectedTransform, "Unknown");
    EXPECT_EQ(g_instrument.identity.serialNumber, "1234567");
    EXPECT_EQ(g_instrument.identity.reportedModel, "Zu47VE+ZUZ");

    ASSERT_TRUE(sim_.Set("name", "Lab 1"));
    ASSERT_TRUE(sim_.Set("bluetooth", "1"));
    ASSERT_EQ(Connect(), 1) << GetLastErrorString();
    EXPECT_EQ(g_instrument.identity.instrumentName, "Lab 1");
    EXPECT_EQ(g_instrument.identity.bluetoothPermission, "Yes");
}

// These two queries are optional: a status error in either leaves its own default and the connect
// still succeeds. The creation date is asked for separately, so it is filled in although the
// expiration date failed.
TEST_F(IdentityTest, FailedQueriesOfIdentificationKeepTheirDefaults) {
    ASSERT_TRUE(sim_.Set("profiling.loaded", "1"));
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("VADAVEDA GET EXPIRATIONDATE").Status(0x2)));
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Bluetooth Get Allowed?").Status(0x2)));
    ASSERT_EQ(Connect(), 1) << GetLastErrorString();
    EXPECT_EQ(g_instrument.identity.profilingStatus, "NA");
    EXPECT_EQ(g_instrument.identity.profilingExpiration, "NA");
    EXPECT_NE(g_instrument.identity.profilingCreation, "NA");
    EXPECT_EQ(g_instrument.identity.bluetoothPermission, "Unknown");
}

TEST_F(IdentityTest, ProfilingDatesAreJudgedByTheClock) {
    // Judged from noon on 10 March 2024: the 11th already counts as expired, the 12th to the 18th
    // as expiring soon, and the 19th as fine. The rows sit on both sides of each limit. 13/40/24
    // is no calendar date, so it yields "NA".
    struct Case {
        const char* expiration;
        const char* status;
    } cases[] = {
        {"03/11/24", "Expired"}, {"03/12/24", "Expires Soon"}, {"03/18/24", "Expires Soon"},
        {"03/19/24", "OK"},      {"13/40/24", "NA"},
    };
    ASSERT_TRUE(sim_.Set("profiling.loaded", "1"));
    ASSERT_TRUE(sim_.Set("profiling.created", "01/15/24"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiration);
        ASSERT_TRUE(sim_.Set("profiling.expiration", c.expiration));
        // No Disconnect is needed between rows: connecting while connected closes the old
        // connection first, then identifies anew.
        ASSERT_EQ(Connect(), 1) << GetLastErrorString();
        EXPECT_EQ(g_instrument.identity.profilingStatus, c.status);
        std::time_t expiration = 0;
        // The expected text comes from the driver's own reader and formatter, so this checks that
        // identification stores their result, not that the date is parsed correctly. The creation
        // check below does pin the parsing, to local midnight.
        const std::string expected = ReadProfilingDate(std::string("X ") + c.expiration, expiration)
                                         ? FormatUtcTimestamp(expiration)
                                         : std::string("NA");
        EXPECT_EQ(g_instrument.identity.profilingExpiration, expected);
        EXPECT_EQ(g_instrument.identity.profilingCreation, FormatUtcTimestamp(LocalTime(2024, 1, 15, 0)));
    }
}

TEST_F(IdentityTest, UsbTriesBothLinksAndReportsTheWinUsbLink) {
    WritePrivateProfileStringA("Options", "Connection", "USB", g_settingsPath.c_str());
    EXPECT_EQ(Connect(), 0);
    // The last-error functions must agree with the link that is current after the failure, here
    // the second one tried. The test expects no instrument to answer over USB.
    EXPECT_EQ(g_instrument.links.current.load(), &g_instrument.links.usbw);
    EXPECT_NE(GetLastErrorCode(), 0);
    EXPECT_EQ(GetLastErrorCode(), g_instrument.links.usbw.GetErrorCode());
    EXPECT_EQ(GetLastErrorString(), g_instrument.links.usbw.GetErrorText());
    EXPECT_EQ(IsConnected(), 0);
}

TEST_F(IdentityTest, OlderInterfaceAcceptsAnyModelWord) {
    g_legacy = 1;
    ASSERT_TRUE(sim_.Set("model", "DM47UV_PRO_X"));
    ASSERT_EQ(Connect(), 1) << GetLastErrorString();
    EXPECT_EQ(g_instrument.identity.reportedModel, "DM47UV_PRO_X");
    // The suffix is the part between the underscores: "DM47UV_PRO_X" gives "PRO". The loaded
    // profile keeps its own model code and name whatever the instrument reports.
    EXPECT_EQ(g_instrument.identity.modelSuffix, "PRO");
    EXPECT_EQ(g_modelProfile.modelCode, 197);
    EXPECT_EQ(g_modelProfile.modelString, "Zu47VE+ZUZ");

    // Same instrument, only the flag differs: the model word is now checked, and the error quotes
    // it whole, suffix included.
    g_legacy = 0;
    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(GetLastErrorCode(), 20488);
    EXPECT_STREQ(GetLastErrorString(), "Incorrect Instrument Model: DM47UV_PRO_X");
}

TEST_F(IdentityTest, StoredConfigurationIsSentAtConnectOnlyWhenInstalled) {
    struct Case {
        const char* mode;
        int appLocal;
        int deviceService;
        bool sent;
    } cases[] = {
        {"app-local", 1, 0, false},
        {"device service", 0, 1, false},
        {"installed", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_appLocalMode = c.appLocal;
        g_deviceServiceMode = c.deviceService;
        // Cleared before each connect, so a command sent in an earlier row cannot count for this
        // one.
        ASSERT_TRUE(sim_.ClearLog());
        ASSERT_EQ(Connect(), 1) << GetLastErrorString();
        const std::vector<std::string> log = conntest::WithoutPolls(sim_.LogTexts());
        const bool sent = std::any_of(log.begin(), log.end(), [](const std::string& text) {
            return text.rfind("Param Set VolumeLevel ", 0) == 0;
        });
        EXPECT_EQ(sent, c.sent);
        Disconnect();
    }
    // Installed, an instrument that refuses the stored code fails the connect.
    ASSERT_TRUE(sim_.SetFault(sim::Fault::Matching("Param Set VolumeLevel*").Status(0x2)));
    // Relies on the last row having left both mode flags at 0; with another row last, the stored
    // code would not be sent and the fault would never trigger.
    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(GetLastErrorCode(), 2);
    EXPECT_EQ(IsConnected(), 0);
}

TEST_F(IdentityTest, ScreenNameIsComparedInCapitalsAndSentAsGiven) {
    ASSERT_EQ(Connect(), 1) << GetLastErrorString();
    // The whole log is compared below, so background polling is switched off; TearDown turns it on
    // again.
    g_instrument.links.polling = 0;
    // The instrument shows "MEASURE" and "measure" is requested. With screen number 0 the names
    // match in capitals and nothing is set; with number 1 the screen is set despite the matching
    // name, and the command carries the caller's lower-case spelling.
    struct Case {
        const char* number;
        std::vector<std::string> sent;
    } cases[] = {
        {"0", {"GUI Get"}},
        {"1", {"GUI Get", "GUI Set measure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(sim_.Set("screen", "MEASURE"));
        ASSERT_TRUE(sim_.Set("screen.number", c.number));
        ASSERT_TRUE(sim_.ClearLog());
        // Scoped to one pass, so the port lock is released before the next row starts.
        PortLockGuard lock;
        EXPECT_EQ(g_instrument.SetScreen("measure"), 1);
        EXPECT_EQ(conntest::WithoutPolls(sim_.LogTexts()), c.sent);
    }
}

}  // namespace
