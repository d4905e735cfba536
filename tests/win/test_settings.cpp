// The named settings: every setting's options, reading and changing each one, with
// and without an instrument, and ApplyDefaultSettings.
#include <thread>

#include "base/error_codes.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"
#include "test_settings_fixture.h"

namespace {

// SetOption leaves this same text when the setting's name is unknown. kInvalidValue is for a known
// setting whose value is not accepted.
constexpr const char* kInvalidOptions = "FAILED GetSettingOptions: Invalid Setting";
constexpr const char* kInvalidGet = "FAILED GetOption: Invalid Setting";
constexpr const char* kInvalidValue = "FAILED SetOption: Invalid Option";

using SettingsTest = InstrumentFixture;

TEST_F(SettingsTest, AvailableSettingsByModel) {
    // The list depends on the model. Measurement_Mode appears here for 134 and 497 only,
    // Sample_Storage for 197 and 497, and a model number without settings gives an empty text.
    const struct {
        int model;
        const char* list;
    } cases[] = {
        {128, "Connection_Method;Reading_Mode;Measurement_Area;Vadaveda;Transform"},
        {161, "Connection_Method;Reading_Mode;Measurement_Area;Vadaveda;Transform"},
        {134, "Connection_Method;Reading_Mode;Measurement_Area;Measurement_Mode;Vadaveda;Transform"},
        {185, "Connection_Method;Reading_Mode;Measurement_Area"},
        {197, "Connection_Method;Reading_Mode;Measurement_Area;Vadaveda;Transform;Sample_Storage"},
        {497, "Connection_Method;Reading_Mode;Measurement_Area;Measurement_Mode;Vadaveda;Transform;Sample_Storage"},
        {1373, ""},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        EXPECT_STREQ(GetAvailableSettings(), c.list) << c.model;
    }
}

// Setting names are matched without regard to case but otherwise exactly: a blank in place of the
// underscore or a blank at the end makes the name invalid.
TEST_F(SettingsTest, OptionsOfEverySetting) {
    // The aperture is the only choice offered for Measurement_Area, and the transform list below
    // is handed out as it stands.
    g_instrument.identity.aperture = "Medium";
    g_instrument.settings.transformList = "OFF;Plastic;Paint";
    const struct {
        int model;
        const char* setting;
        char profiling;
        const char* options;  // "" with the invalid-setting error
    } cases[] = {
        {197, "Connection_Method", 0, "USB;Dize_4711"},
        {158, "connection_method", 0, "USB;Dize_4711"},
        {155, "Connection_Method", 0, "USB"},
        {197, "Reading_Mode", 0, "Pressure;Button;Pressure_and_Button;Software"},
        {155, "READING_MODE", 0, "Pressure;Button;Pressure_and_Button;Software"},
        {131, "Reading_Mode", 0, "Button;Software"},
        {197, "Measurement_Area", 0, "Medium"},
        {197, "Vadaveda", 'B', "OFF"},
        {197, "Vadaveda", 'X', "OFF;ON"},
        {197, "Vadaveda", 0, "OFF;ON"},
        {197, "Transform", 0, "OFF;Plastic;Paint"},
        {134, "Measurement_Mode", 0, "Tungsten;UV_D65;UV_ADJ1;UV_ADJ2"},
        {497, "Measurement_Mode", 0, "Tungsten;UV_D65;UV_ADJ1;UV_ADJ2"},
        {197, "Measurement_Mode", 0, ""},
        {188, "Sample_Storage", 0, "OFF;ON"},
        {185, "Sample_Storage", 0, ""},
        {197, "Reading Mode", 0, ""},
        {197, "Sample_Storage ", 0, ""},
        {197, "", 0, ""},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        // The state 'B' narrows Vadaveda to OFF. The other states tried here, 'X' and 0, offer
        // both values.
        g_instrument.settings.profilingState = c.profiling;
        // Clearing the pair first means a 0 afterwards belongs to this call and an error cannot be
        // left over from the case before.
        SetLastErrorPair(0, "");
        EXPECT_STREQ(GetSettingOptions(c.setting), c.options) << c.model << " " << c.setting;
        // An empty text marks a refused name, so it decides which error the case expects.
        if (*c.options == '\0') {
            EXPECT_EQ(LastErrorCode(), err::kInvalidSetting) << c.setting;
            EXPECT_STREQ(LastErrorText(), kInvalidOptions) << c.setting;
        } else {
            EXPECT_EQ(LastErrorCode(), 0) << c.setting;
        }
    }
    // A null name is answered with an empty text like any other unknown name.
    EXPECT_STREQ(GetSettingOptions(nullptr), "");
}

// The stored code is a row of letter and digit pairs divided by dots, and each setting reads its
// own letter. On model 197, T0 to T3 mean Pressure, Button, Pressure_and_Button and Software, and
// U0 to U3 mean Tungsten, UV_D65, UV_ADJ1 and UV_ADJ2. Model 131 knows only two reading modes: T1
// is Button, while T0 and T3 read as Software.
TEST_F(SettingsTest, GetOptionReadsTheStoredCodeAndTheObject) {
    g_instrument.identity.aperture = "Small";
    const struct {
        int model;
        const char* config;      // null: no stored code
        const char* connection;  // null: no stored connection
        const char* setting;
        char profiling;
        const char* value;       // "" with the invalid-setting error
    } cases[] = {
        {197, nullptr, nullptr, "Connection_Method", 0, "USB"},
        {197, nullptr, "Dize_4711", "Connection_Method", 0, "Dize_4711"},
        {128, nullptr, "Dize_4711", "Connection_Method", 0, "USB"},
        {131, "M0.B2.T1.N0", nullptr, "Reading_Mode", 0, "Button"},
        {131, "M0.B2.T3.N0", nullptr, "Reading_Mode", 0, "Software"},
        {131, "M0.B2.T0.N0", nullptr, "Reading_Mode", 0, "Software"},
        {197, "M0.A1.S0.B0.T0.P2.C1.I9.H0.U0.N1", nullptr, "reading_mode", 0, "Pressure"},
        {197, "M0.A1.S0.B0.T1.P2.C1.I9.H0.U0.N1", nullptr, "Reading_Mode", 0, "Button"},
        {197, "M0.A1.S0.B0.T2.P2.C1.I9.H0.U0.N1", nullptr, "Reading_Mode", 0, "Pressure_and_Button"},
        {197, "M0.A1.S0.B0.T3.P2.C1.I9.H0.U0.N1", nullptr, "Reading_Mode", 0, "Software"},
        {197, nullptr, nullptr, "Measurement_Area", 0, "Small"},
        {197, nullptr, nullptr, "Vadaveda", 'E', "ON"},
        {197, nullptr, nullptr, "Vadaveda", 'N', "ON"},
        {197, nullptr, nullptr, "Vadaveda", 'B', "OFF"},
        {197, nullptr, nullptr, "Vadaveda", 'X', "OFF"},
        {197, nullptr, nullptr, "Vadaveda", 0, "Unknown"},
        {197, nullptr, nullptr, "Transform", 0, "Unknown"},
        // Model 197 answers the measurement mode although it lists no such setting.
        {197, nullptr, nullptr, "Measurement_Mode", 0, "Tungsten"},
        {197, "M0.A1.S0.B0.T0.P2.C1.I9.H0.U1.N1", nullptr, "Measurement_Mode", 0, "UV_D65"},
        {497, "M0.A1.S0.B0.T0.P2.C1.I9.H0.U2.N1", nullptr, "Measurement_Mode", 0, "UV_ADJ1"},
        {134, "M0.B2.T1.N0.U3", nullptr, "Measurement_Mode", 0, "UV_ADJ2"},
        {158, nullptr, nullptr, "Measurement_Mode", 0, ""},
        {197, "M0.A1.S1.B0.T0.P2.C1.I9.H0.U1.N1", nullptr, "Sample_Storage", 0, "ON"},
        {158, "M0.B2.T0.N0", nullptr, "Sample_Storage", 0, "OFF"},
        {131, nullptr, nullptr, "Sample_Storage", 0, ""},
        {197, nullptr, nullptr, "reading mode", 0, ""},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        // Each case starts without a settings file, so a null column really means that nothing is
        // stored and the default is read.
        DeleteFileA(settingsPath_.c_str());
        if (c.config) Store("Config", c.config);
        if (c.connection) Store("Connection", c.connection);
        // Vadaveda is read from this state, not from the code's N digit: 'E' and 'N' give ON, 'B'
        // and 'X' give OFF, and 0 gives Unknown.
        g_instrument.settings.profilingState = c.profiling;
        SetLastErrorPair(0, "");
        EXPECT_STREQ(GetOption(c.setting), c.value) << c.model << " " << c.setting;
        if (*c.value == '\0') {
            EXPECT_EQ(LastErrorCode(), err::kInvalidSetting) << c.setting;
            EXPECT_STREQ(LastErrorText(), kInvalidGet) << c.setting;
        }
    }
    // The whole table is answered without a single command, including Transform, which is Unknown
    // without a connection.
    EXPECT_EQ(sim_.CommandsReceived(), 0u);
}

// A host's UI thread reads options while another thread holds the port lock for a
// long time (a guided calibration, a modal box): the texts come at once, and the
// last-error pair stays as it was.
TEST_F(SettingsTest, ReadsNeverWaitBehindThePortLock) {
    g_instrument.identity.aperture = "Small";
    // The name is too long for the inline buffer of the usual std::string implementations, so the
    // read also covers text held on the heap.
    g_instrument.settings.transformList = "OFF;A-transform-name-longer-than-any-short-string";
    g_instrument.settings.profilingState = 'N';
    Store("Connection", "Dize_4711");
    // Both events are manual-reset and start unset. Once set they stay set, so it does not matter
    // whether the waiting side arrives before or after the signal.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The lock is taken and given back on this second thread, so the reads on the test's thread
    // meet a lock that another thread owns.
    std::thread holder([&] {
        LockPort();
        SetEvent(held);
        // The wait ends by itself after a minute, so a test that never signals release does not
        // hold the lock for good.
        WaitForSingleObject(release, 60000);
        UnlockPort();
    });
    // The reads may begin only once the lock is held. Otherwise they could finish before there was
    // anything to wait for.
    ASSERT_EQ(WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
    SetLastErrorPair(0, "");
    const ULONGLONG start = GetTickCount64();
    EXPECT_STREQ(GetOption("Measurement_Area"), "Small");
    // Only a connection has been stored, so Button is the default for a missing code.
    EXPECT_STREQ(GetOption("Reading_Mode"), "Button");
    EXPECT_STREQ(GetOption("Connection_Method"), "Dize_4711");
    EXPECT_STREQ(GetSettingOptions("Measurement_Area"), "Small");
    EXPECT_STREQ(GetSettingOptions("Transform"), "OFF;A-transform-name-longer-than-any-short-string");
    char config[16] = {};
    Instrument_GetConfigString(config);
    EXPECT_STREQ(config, "RBS  N");
    // A read that waited for the lock would be stuck until the holder's 60 seconds ran out,
    // because release is set only after the reads. One second therefore separates the two outcomes
    // clearly.
    EXPECT_LT(GetTickCount64() - start, 1000u);
    EXPECT_EQ(LastErrorCode(), 0);
    // The order matters: the holder must be let go before join can return, and the handles must
    // stay open until the thread that waits on them has ended.
    SetEvent(release);
    holder.join();
    CloseHandle(held);
    CloseHandle(release);
}

// The driver reads the modes for itself (the lamp interval of a measurement, the
// reading mode a calibration step restores, the legacy configuration text), possibly
// on the status thread: the text a host holds from GetOption stays as it was.
TEST_F(SettingsTest, TheDriversOwnReadsLeaveTheHostsOptionText) {
    const struct {
        const char* what;
        int model;
        const char* config;
        // A lambda without captures converts to a plain function pointer, which lets the table
        // carry the action to run.
        void (*run)();
    } cases[] = {
        {"Measure", 134, "M0.B2.T1.N0.U1", [] { EXPECT_EQ(g_instrument.Measure(), 1); }},
        {"CalibrateStep", 131, "M0.B2.T1.N0", [] { EXPECT_EQ(g_instrument.CalibrateStep("White"), 1); }},
        {"Instrument_GetConfigString", 134, "M0.B2.T1.N0.U1", [] {
             // Only the text after the first six characters is compared. The stored U1 must show
             // up there as "-D65".
             char config[16] = {};
             Instrument_GetConfigString(config);
             EXPECT_STREQ(config + 6, "-D65");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseModel(c.model);
        DeleteFileA(settingsPath_.c_str());
        Store("Config", c.config);
        ConnectSim();
        // Puts the last flash ten intervals into the past, so that no lamp interval is still
        // running when the measurement starts.
        g_instrument.calibration.lastFlashTime = GetTickCount() - 10 * g_instrument.calibration.flashInterval;
        // Keeps the driver's own pointer instead of copying the text. Checking the same pointer
        // after the run shows whether an internal read wrote over the text the host still holds.
        const char* held = GetOption("Connection_Method");
        ASSERT_STREQ(held, "USB");
        c.run();
        EXPECT_STREQ(held, "USB");
        // The link is closed so that the next case connects anew with its own model and stored
        // code.
        g_instrument.links.bluetooth.ClosePort();
    }
}

// With a connection the transform comes from the instrument on every call, not from a remembered
// value: two reads send two commands. A refused command gives Unknown instead of an empty text.
TEST_F(SettingsTest, GetOptionAsksTheInstrumentForTheTransform) {
    ConnectSim();
    sim_.Modify([](sim::InstrumentState& s) { s.transform = "Paint"; });
    EXPECT_STREQ(GetOption("Transform"), "Paint");
    sim_.Arm(sim::Fault::Matching("Transform Get Name").Status(sim::kStatusBadArgument));
    EXPECT_STREQ(GetOption("TRANSFORM"), "Unknown");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Transform Get Name", "Transform Get Name"})) << Lines(Sent());
}

// One change made over a live link. An empty sent list means that nothing may go out, which is how
// values refused by the driver itself differ from those the instrument refuses. The error is
// compared only when result is 0.
struct SetCase {
    int model;
    const char* setting;
    const char* value;
    int result;
    int error;                       // last-error code after a refusal
    std::vector<std::string> sent;   // with an instrument
    const char* stored;              // a text the stored code then holds, or null
};

// The connection value goes into the settings file as it is: one that would add lines
// of its own, or that the file cannot give back whole, is refused and nothing stored.
TEST_F(SettingsTest, ConnectionValuesTheSettingsFileCannotHoldAreRefused) {
    const struct {
        // A std::string, so that the table can hold very long values and one with a zero byte
        // inside. SetOption gets c_str() and therefore sees "Dize\0x" as "Dize", which is
        // accepted.
        std::string value;
        int result;
    } cases[] = {
        {"Dize_4711\r\n[Options]\r\nConfig=M9", 0},
        {"Dize_4711\nx", 0},
        {std::string("Dize\0x", 6), 1},
        {"Dize\tx", 0},
        {std::string(255, 'C'), 0},
        {std::string(100 * 1024, 'C'), 0},
        {std::string(254, 'C'), 1},
        {"Dize_4711 (00:1A:7D:DA:71:13)", 1},
    };
    for (const auto& c : cases) {
        DeleteFileA(settingsPath_.c_str());
        SetLastErrorPair(0, "");
        EXPECT_EQ(SetOption("Connection_Method", c.value.c_str()), c.result) << c.value.size();
        if (c.result) {
            // Going through c_str() cuts the expected text at the first zero byte, just as the
            // call did.
            EXPECT_EQ(GetOption("Connection_Method"), std::string(c.value.c_str())) << c.value.size();
        } else {
            EXPECT_EQ(LastErrorCode(), err::kInvalidOption) << c.value.size();
            // Neither entry may exist after a refusal, so the value has to be checked before the
            // first write. "<missing>" is what Stored gives for an absent entry.
            EXPECT_EQ(Stored("Connection"), "<missing>") << c.value.size();
            EXPECT_EQ(Stored("Config"), "<missing>") << c.value.size();
        }
    }
}

// A settings file that cannot be written is a failure with its reason, never a
// success that stored nothing.
TEST_F(SettingsTest, SettingsFileWriteFailuresAreReported) {
    const std::string saved = g_settingsPath;
    // The path leads through a folder that the test does not create, so the file cannot be opened
    // for writing.
    g_settingsPath = settingsPath_ + ".missing\\Zu47VE+ZUZ.ini";
    SetLastErrorPair(0, "");
    EXPECT_EQ(SetOption("Connection_Method", "Dize_4711"), 0);
    EXPECT_EQ(LastErrorCode(), err::kFileAccess);
    SetLastErrorPair(0, "");
    // SetConfiguration also writes to the settings file and has to report the same failure.
    EXPECT_EQ(SetConfiguration("M0.A1.S0.B2.T1"), 0);
    EXPECT_EQ(LastErrorCode(), err::kFileAccess);
    // The path is a global that later tests use as well. The checks above are EXPECTs, which do
    // not leave the test, so this line is reached even when one of them fails.
    g_settingsPath = saved;
    EXPECT_EQ(sim_.CommandsReceived(), 0u);
}

// Only the connection and the measurement area can be set without a link. A connection is stored
// as typed, and the code's M digit becomes 1 just for the exact text "Dize_4711"; "dize_4711" is
// stored but keeps M0. The settings that need the instrument fail as not connected and store
// nothing.
TEST_F(SettingsTest, SetOptionWithoutAnInstrument) {
    g_instrument.identity.aperture = "Medium";
    const struct {
        int model;
        const char* setting;
        const char* value;
        int result;
        int error;
        const char* config;      // stored code afterwards
        const char* connection;  // stored connection afterwards
    } cases[] = {
        {197, "Connection_Method", "Dize_4711", 1, 0, "M1.A1.S0.B2.T1.P2.C1.I9.H0.U0.N0", "Dize_4711"},
        {197, "connection_method", "USB", 1, 0, "M0.A1.S0.B2.T1.P2.C1.I9.H0.U0.N0", "USB"},
        {197, "Connection_Method", "dize_4711", 1, 0, "M0.A1.S0.B2.T1.P2.C1.I9.H0.U0.N0", "dize_4711"},
        {197, "Connection_Method", "COM3", 1, 0, "M0.A1.S0.B2.T1.P2.C1.I9.H0.U0.N0", "COM3"},
        {128, "Connection_Method", "usb", 1, 0, "M0.B2.T1.N0", "usb"},
        {128, "Connection_Method", "COM3", 0, err::kInvalidOption, "<missing>", "<missing>"},
        {197, "Measurement_Area", "Medium", 1, 0, "<missing>", "<missing>"},
        {197, "Measurement_Area", "MEDIUM", 0, err::kInvalidOption, "<missing>", "<missing>"},
        {197, "Reading_Mode", "Button", 0, err::kSendNotConnected, "<missing>", "<missing>"},
        {197, "Vadaveda", "ON", 0, err::kSendNotConnected, "<missing>", "<missing>"},
        {197, "Transform", "OFF", 0, err::kSendNotConnected, "<missing>", "<missing>"},
        {197, "Measurement_Mode", "UV_D65", 0, err::kSendNotConnected, "<missing>", "<missing>"},
        {197, "Sample_Storage", "ON", 0, err::kSendNotConnected, "<missing>", "<missing>"},
        {197, "Reading Mode", "Button", 0, err::kInvalidSetting, "<missing>", "<missing>"},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        // With no file to begin with, the code that is stored consists of the model's defaults
        // plus the one change. This is why model 128 ends up with the shorter "M0.B2.T1.N0".
        DeleteFileA(settingsPath_.c_str());
        SetLastErrorPair(0, "");
        EXPECT_EQ(SetOption(c.setting, c.value), c.result) << c.model << " " << c.setting << " " << c.value;
        EXPECT_EQ(LastErrorCode(), c.error) << c.setting << " " << c.value;
        EXPECT_EQ(Stored("Config"), c.config) << c.setting << " " << c.value;
        EXPECT_EQ(Stored("Connection"), c.connection) << c.setting << " " << c.value;
    }
    SetLastErrorPair(0, "");
    EXPECT_EQ(SetOption("Reading Mode", "Button"), 0);
    EXPECT_STREQ(LastErrorText(), kInvalidOptions);
    // The aperture is Medium, and the area can only be set to the aperture's own name, in the same
    // case.
    EXPECT_EQ(SetOption("Measurement_Area", "Large"), 0);
    EXPECT_STREQ(LastErrorText(), kInvalidValue);
    EXPECT_EQ(SetOption("Sample_Storage", "ON"), 0);
    // A valid name and value get as far as sending, so the text names the missing connection and
    // not the option.
    EXPECT_STREQ(LastErrorText(), "Instrument Not Connected");
    EXPECT_EQ(sim_.CommandsReceived(), 0u);
}

TEST_F(SettingsTest, SetOptionWithAnInstrument) {
    // The instrument numbers the reading modes differently from the code: T0, T1, T2 and T3 are
    // its 1, 2, 3 and 0. The driver reads the parameter first and sends a Set only when the value
    // differs, so BUTTON and "off" show a Get alone.
    const std::vector<SetCase> cases = {
        {197, "Reading_Mode", "Pressure", 1, 0, {"Param Get MeasTriggerMode", "Param Set MeasTriggerMode 1"}, "T0"},
        {197, "reading_mode", "pressure_and_button", 1, 0,
         {"Param Get MeasTriggerMode", "Param Set MeasTriggerMode 3"}, "T2"},
        {197, "Reading_Mode", "Software", 1, 0, {"Param Get MeasTriggerMode", "Param Set MeasTriggerMode 0"}, "T3"},
        {131, "Reading_Mode", "BUTTON", 1, 0, {"Param Get MeasTriggerMode"}, "T1"},
        {131, "Reading_Mode", "Software", 1, 0, {"Param Get MeasTriggerMode", "Param Set MeasTriggerMode 0"}, "T3"},
        {131, "Reading_Mode", "Pressure", 0, err::kInvalidOption, {}, nullptr},
        {197, "Vadaveda", "on", 1, 0, {"Vadaveda set enabled"}, "N1"},
        {197, "Vadaveda", "OFF", 1, 0, {"Vadaveda set disabled"}, "N0"},
        {197, "Vadaveda", "maybe", 0, err::kInvalidOption, {}, nullptr},
        {197, "Transform", "Paint", 1, 0, {"Transform Select Paint"}, nullptr},
        {197, "Transform", "Nope", 0, sim::kStatusBadArgument, {"Transform Select Nope"}, nullptr},
        // Case ignored; stored on any model, told to the instrument only on 134 and 497.
        {197, "Measurement_Mode", "uv_d65", 1, 0, {}, "U1"},
        {497, "Measurement_Mode", "UV_ADJ2", 1, 0, {"Param Set MeasLampMode 1", "Param Set UVSetting 2"}, "U3"},
        {134, "Measurement_Mode", "Tungsten", 1, 0, {"Param Set MeasLampMode 0"}, "U0"},
        {134, "Measurement_Mode", "UV", 0, err::kInvalidOption, {}, nullptr},
        {197, "Sample_Storage", "ON", 1, 0, {"Param Get AllowSampleStore", "Param Set AllowSampleStore 1"}, "S1"},
        {197, "Sample_Storage", "off", 1, 0, {"Param Get AllowSampleStore"}, "S0"},
        {197, "Sample_Storage", "", 0, err::kInvalidOption, {}, nullptr},
        {197, "Measurement_Area", "MEDIUM", 1, 0, {}, nullptr},
    };
    ConnectSim();
    for (const SetCase& c : cases) {
        UseModel(c.model);
        // The simulator must start over for each row. A parameter left by an earlier row could
        // already match, and the expected Set would then not be sent.
        sim_.Reset();
        // Measurement_Area accepts only this text, and it does so without sending or storing
        // anything.
        g_instrument.identity.aperture = "MEDIUM";
        // Paint is the only transform the instrument knows. The driver passes "Nope" on unchecked,
        // so that refusal comes from the instrument and carries its status.
        sim_.Modify([](sim::InstrumentState& s) { s.transforms = {"Paint"}; });
        DeleteFileA(settingsPath_.c_str());
        SetLastErrorPair(0, "");
        EXPECT_EQ(SetOption(c.setting, c.value), c.result) << c.model << " " << c.setting << " " << c.value;
        // The code is compared for refusals only, because an accepted change can leave an error
        // code behind, as the end of this test shows.
        if (c.result == 0) {
            EXPECT_EQ(LastErrorCode(), c.error) << c.setting << " " << c.value;
        }
        // Compares the commands together with their order, so an extra, missing or swapped one
        // fails the case.
        EXPECT_EQ(Sent(), c.sent) << c.setting << " " << c.value << Lines(Sent());
        if (c.stored) {
            EXPECT_NE(Stored("Config").find(c.stored), std::string::npos) << c.value << " " << Stored("Config");
        }
    }

    // A parameter the instrument refuses still counts as accepted: the value is stored.
    UseModel(197);
    sim_.Arm(sim::Fault::Matching("Param Get AllowSampleStore").Status(sim::kStatusBadArgument));
    EXPECT_EQ(SetOption("Sample_Storage", "ON"), 1);
    // The call returns 1 and still leaves the instrument's status in the last-error pair. A caller
    // has to judge success by the return value, not by the code.
    EXPECT_EQ(LastErrorCode(), sim::kStatusBadArgument);
    EXPECT_NE(Stored("Config").find("S1"), std::string::npos);
}

TEST_F(SettingsTest, ApplyDefaultSettingsGivesTheInstrumentAUsableColourSpace) {
    ConnectSim();
    // The trigger mode and the sample storage already match the defaults, so each costs one Get
    // and no Set. The colour space 0 is what makes the driver go on to the list of allowed ones.
    SetParams({{"ColorSpace", "0"}, {"MeasTriggerMode", "1"}, {"AllowSampleStore", "0"}});
    sim_.Modify([](sim::InstrumentState& s) {
        // Three names in the list lead to three Sets in the same order: 1, 2 and 25. The last one
        // stays in force, which is why ColorSpace ends as 25.
        s.allowedColorSpaces = "LAB LCH DE94";
        // Any screen other than MEASURE makes the driver switch to it after asking for the current
        // one.
        s.screen.name = "MAIN";
    });
    // Here 0 means success and 1 failure, the reverse of SetOption.
    EXPECT_EQ(g_instrument.ApplyDefaultSettings("ignored"), 0);
    const std::vector<std::string> expected = {
        "Param Get MeasTriggerMode",  // Reading_Mode Pressure: T0 is the instrument's 1
        "Param Get AllowSampleStore",  // Sample_Storage OFF (Measurement_Mode sends nothing here)
        "Transform Select OFF",
        "Vadaveda set disabled",
        "Param Get ColorSpace",
        "ModelConfig Get AllowedColorSpaces",
        "Param Set ColorSpace 1",
        "Param Set ColorSpace 2",
        "Param Set ColorSpace 25",
        "GUI Get",
        "GUI Set MEASURE",
    };
    EXPECT_EQ(Sent(), expected) << Lines(Sent());
    EXPECT_EQ(Param("ColorSpace"), "25");

    // A colour space already shown: no list, straight to the screen.
    sim_.Log().Clear();
    EXPECT_EQ(g_instrument.ApplyDefaultSettings(""), 0);
    const std::vector<std::string> sent = Sent();
    // Guards the index below: with fewer than two commands, size() - 2 would wrap round to a huge
    // number.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "Param Get ColorSpace");
    // The first run left the screen on MEASURE, so the question is not followed by a "GUI Set".
    EXPECT_EQ(sent.back(), "GUI Get");

    // A failing command stops it with a non-zero result.
    SetParams({{"ColorSpace", "0"}});
    sim_.Log().Clear();
    // The fault hits the second of the three Sets, so the first succeeds and the third would
    // follow if the driver carried on.
    sim_.Arm(sim::Fault::Matching("Param Set ColorSpace 2").Status(sim::kStatusBadArgument));
    EXPECT_EQ(g_instrument.ApplyDefaultSettings(""), 1);
    // Neither "Param Set ColorSpace 25" nor the screen commands come after the refused one.
    EXPECT_EQ(Sent().back(), "Param Set ColorSpace 2");
}

// The default reading mode depends on the model: here it is Button, where the test above gets
// Pressure.
TEST_F(SettingsTest, ApplyDefaultSettingsOnASmallModel) {
    UseModel(131);
    ConnectSim();
    // This is already the instrument's number for Button, so the mode is read but not written.
    SetParams({{"MeasTriggerMode", "2"}});
    EXPECT_EQ(g_instrument.ApplyDefaultSettings(""), 0);
    // Button is T1 (the instrument's 2); no sample storage, colour space or screen.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Param Get MeasTriggerMode", "Transform Select OFF",
                                                "Vadaveda set disabled"}))
        << Lines(Sent());
}

}  // namespace
