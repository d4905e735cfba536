/*
 * Sends command texts to an Instrument through Respond and checks the reply text: the first word
 * of the command as it was typed, a hex status, then any data. Where a test needs a certain state,
 * it prepares it with SetValue, Modify or TriggerMeasurement, or adds a handler with Register. The
 * effects are then read back through further commands or through State and GetValue.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sim/core/instrument.h"
#include "sim/core/text_util.h"

using sim::Instrument;

namespace {

// The reply is compared as a whole, so the letter case of the echoed word and the lack of trailing
// data count too.
struct GrammarCase {
    const char* command;
    const char* reply;
};

// What identification and preparation send, as the default instrument answers it.
const GrammarCase kGrammar[] = {
    {"version", "version 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345"},
    {"VERSION", "VERSION 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345"},
    {"  version  ", "version 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345"},
    {"SerialNum Get Inst", "SerialNum 0x0 1234567"},
    {"serialnum get CAL", "serialnum 0x0 C7654321"},
    {"SerialNum Get Other", "SerialNum 0x2"},
    {"Instrument Get Name", "Instrument 0x0"},
    {"Bluetooth Get Allowed?", "Bluetooth 0x0 1"},
    {"System Query Aperture", "System 0x0 MEDIUM"},
    {"Param Set UseExtendedRefls 0", "Param 0x0"},
    {"Param Get MeasTriggerMode", "Param 0x0 2"},
    {"param get measTRIGGERmode", "param 0x0 2"},
    {"Param Get NoSuchParam", "Param 0x2"},
    {"Param Set VolumeLevel", "Param 0x2"},
    {"GUI Get", "GUI 0x0 MAIN 0"},
    {"Vadaveda Get State", "Vadaveda 0x0 EMPTY"},
    {"Vadaveda set disabled", "Vadaveda 0x0"},
    {"Transform Get Names", "Transform 0x0 Paint Plastic"},
    {"Transform Get Name", "Transform 0x0 OFF"},
    {"ModelConfig Get AllowedColorSpaces", "ModelConfig 0x0 LAB LCH"},
    {"CalStatus Get", "CalStatus 0x0 OK"},
    {"meas done?", "meas 0x7"},
    {"Meas", "Meas 0x0"},
    {"Frobnicate the widget", "Frobnicate 0x1"},
};

}  // namespace

TEST(SimInstrument, AnswersInTheReplyGrammar) {
    for (const GrammarCase& c : kGrammar) {
        // A new instrument for each row keeps a Set or Meas in one row from changing the answer of
        // another, so rows can be added in any order.
        Instrument instrument;
        EXPECT_EQ(instrument.Respond(c.command), c.reply) << c.command;
    }
}

// The driver reads the model and firmware with "%*s %*s %*s %s %*s %f.%d".
TEST(SimInstrument, VersionReplyReadsAsTheDriverParsesIt) {
    Instrument instrument;
    std::string error;
    ASSERT_TRUE(instrument.SetValue("model", "Zu47VE+ZUZ_B", error));
    ASSERT_TRUE(instrument.SetValue("firmware", "3.07.1234", error));
    std::string reply = instrument.Respond("version");
    char model[128] = {};
    float version = 0;
    int build = 0;
    // %f reads "3.07" and stops at the second point, which the literal point then takes, leaving
    // 1234 for %d. The starred fields are not counted, hence 3. The width 127 leaves room for the
    // closing zero in model.
    ASSERT_EQ(std::sscanf(reply.c_str(), "%*s %*s %*s %127s %*s %f.%d", model, &version, &build), 3);
    EXPECT_STREQ(model, "Zu47VE+ZUZ_B");
    EXPECT_FLOAT_EQ(version, 3.07f);
    EXPECT_EQ(build, 1234);
}

TEST(SimInstrument, ParametersKeepWhatIsSet) {
    Instrument instrument;
    EXPECT_EQ(instrument.Respond("Param Set MeasTriggerMode 3"), "Param 0x0");
    EXPECT_EQ(instrument.Respond("PARAM GET meastriggermode"), "PARAM 0x0 3");
    EXPECT_EQ(instrument.Respond("Param Set Invented 1"), "Param 0x2");
    // The refused Set must not have created the parameter.
    EXPECT_EQ(instrument.State().FindParam("Invented"), nullptr);
}

TEST(SimInstrument, ScreenAndProfilingFollowTheirCommands) {
    Instrument instrument;
    EXPECT_EQ(instrument.Respond("GUI Set measure"), "GUI 0x0");
    // The screen name was sent in lower case and is reported in capitals.
    EXPECT_EQ(instrument.Respond("GUI Get"), "GUI 0x0 MEASURE 0");

    std::string error;
    // By default the state is EMPTY, so the profile has to be loaded before LOADED ENABLED can be
    // reported.
    ASSERT_TRUE(instrument.SetValue("profiling.loaded", "1", error));
    EXPECT_EQ(instrument.Respond("Vadaveda set enabled"), "Vadaveda 0x0");
    EXPECT_EQ(instrument.Respond("Vadaveda Get State"), "Vadaveda 0x0 LOADED ENABLED");
    EXPECT_EQ(instrument.Respond("VADAVEDA GET EXPIRATIONDATE"), "VADAVEDA 0x0 EXPIRATIONDATE 12/31/30");
    EXPECT_EQ(instrument.Respond("Transform Select plastic"), "Transform 0x0");
    // The name matches "Plastic" whatever its case, but is reported as it was typed in the Select.
    EXPECT_EQ(instrument.Respond("Transform Get Name"), "Transform 0x0 plastic");
    EXPECT_EQ(instrument.Respond("Transform Select Wood"), "Transform 0x2");
}

TEST(SimInstrument, TriggeredMeasurementIsReportedOnceAndReadBack) {
    Instrument instrument;
    // The values in next are what the coming measurement will yield, so they are set before the
    // trigger. Index 1 is read back as SPEX; SPIN keeps its default of 20.
    instrument.Modify([](sim::InstrumentState& s) { s.measurement.next[1].fill(42.5); });
    instrument.TriggerMeasurement();
    // The first question uses up the finished measurement, and the second gets 0x7 again. The
    // spectra can still be read afterwards.
    EXPECT_EQ(instrument.Respond("meas done?"), "meas 0x0");
    EXPECT_EQ(instrument.Respond("meas done?"), "meas 0x7");

    std::string spex = instrument.Respond("meas get spex");
    std::vector<std::string> words = sim::SplitWords(spex);
    // The echoed word and the status come before the values. Stopping here on a wrong count keeps
    // words[1] within range.
    ASSERT_EQ(words.size(), 2u + sim::kWavelengths);
    EXPECT_EQ(words[1], "0x0");
    for (std::size_t i = 2; i < words.size(); ++i) EXPECT_EQ(words[i], "42.5000");
    // The 17 characters cover the echo, the status and the first value with the space after it.
    EXPECT_EQ(instrument.Respond("Meas Get SPIN").substr(0, 17), "Meas 0x0 20.0000 ");
    EXPECT_EQ(instrument.Respond("Meas Get XYZ"), "Meas 0x2");
}

TEST(SimInstrument, UncalibratedInstrumentRefusesToMeasure) {
    Instrument instrument;
    std::string error;
    ASSERT_TRUE(instrument.SetValue("calibrated", "0", error));
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x8E");
    EXPECT_EQ(instrument.Respond("meas done?"), "meas 0x8E");
    EXPECT_EQ(instrument.Respond("CalStatus Get"), "CalStatus 0x8E WHITE BLACK");
    // A status given by hand takes the place of the 0x8E that came from clearing the calibrated
    // flag.
    ASSERT_TRUE(instrument.SetValue("cal.status", "0x84", error));
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x84");
    // Neither refused Meas was counted as taken.
    EXPECT_EQ(instrument.State().measurement.taken, 0);
}

TEST(SimInstrument, CommandWithMoreMatchingWordsWins) {
    Instrument instrument;
    // The new handler shares its first words with the built-in Meas commands. It has to win for
    // SPIN, in any letter case, without catching SPEX or the bare Meas.
    instrument.Register("Meas Get SPIN", [](sim::CommandContext&) { return sim::Reply::Ok("special"); });
    EXPECT_EQ(instrument.Respond("meas get spin"), "meas 0x0 special");
    EXPECT_EQ(instrument.Respond("Meas Get SPEX").substr(0, 9), "Meas 0x0 ");
    EXPECT_NE(instrument.Respond("Meas Get SPEX"), "Meas 0x0 special");
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x0");
}

TEST(SimInstrument, BinaryPartsPassBothWays) {
    Instrument instrument;
    std::string seen;
    // Arg(0) is the first word after the command's own words, here "a.bin". The bytes behind the
    // bar come separately in command.binary, without the bar.
    instrument.Register("File Put", [&seen](sim::CommandContext& c) {
        seen = c.command.binary;
        return sim::Reply::Binary(c.Arg(0), std::string("\x01\x00\xFF", 3));
    });
    // The length 18 is 15 characters up to and including the bar plus 3 data bytes; without it the
    // string would end at the zero byte.
    std::string reply = instrument.Respond(std::string("File Put a.bin|\x00\x7E\x7F", 18));
    EXPECT_EQ(seen, std::string("\x00\x7E\x7F", 3));
    EXPECT_EQ(reply, std::string("File 0x0 a.bin|\x01\x00\xFF", 18));
}

TEST(SimInstrument, StateValuesByKey) {
    Instrument instrument;
    std::string error;
    EXPECT_TRUE(instrument.SetValue("Serial", "99887", error));
    EXPECT_EQ(instrument.Respond("SerialNum Get Inst"), "SerialNum 0x0 99887");
    EXPECT_TRUE(instrument.SetValue("param.Brightness", "7", error));
    EXPECT_EQ(instrument.Respond("Param Get brightness"), "Param 0x0 7");
    // Keys ignore letter case, after the "param." prefix as well.
    EXPECT_EQ(instrument.GetValue("param.BRIGHTNESS"), std::optional<std::string>("7"));

    EXPECT_FALSE(instrument.SetValue("nosuchkey", "1", error));
    EXPECT_FALSE(instrument.SetValue("calibrated", "maybe", error));
    // Three numbers are not accepted as a spectrum.
    EXPECT_FALSE(instrument.SetValue("spin", "1 2 3", error));
    EXPECT_FALSE(instrument.SetValue("measurements", "3", error));
    // An unknown key gives nullopt, which can be told apart from a known key with an empty value.
    EXPECT_EQ(instrument.GetValue("nosuchkey"), std::nullopt);
}

TEST(SimInstrument, ResetRestoresTheInitialState) {
    sim::InstrumentState initial;
    initial.identity.serial = "555";
    // Reset goes back to the state passed in here and not to the built-in defaults, so the serial
    // must be 555 again.
    Instrument instrument(initial);
    std::string error;
    instrument.SetValue("serial", "777", error);
    instrument.Arm(sim::Fault::Next().Status(0x99));
    instrument.Respond("GUI Set JOBS");
    instrument.Reset();
    EXPECT_EQ(instrument.Log().Size(), 0u);
    EXPECT_EQ(instrument.Respond("SerialNum Get Inst"), "SerialNum 0x0 555");
    EXPECT_EQ(instrument.Respond("GUI Get"), "GUI 0x0 MAIN 0");
}
