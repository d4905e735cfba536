// The command interpreter line by line against the simulated instrument: every
// keyword, its arguments missing or out of range, what the instrument received and
// what Execute returned, and the pass-through in its text and binary forms.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error_codes.h"
#include "base/language.h"
#include "base/log.h"
#include "dialogs/config_dialog.h"
#include "files/backup_restore.h"
#include "include/spectro_driver.h"
#include "tests/support/driver_boxes.h"
#include "tests/win/interpreter_fixture.h"

namespace {

TEST_F(InterpreterTest, KeywordsOfTheDriversOwnValues) {
    const std::string angles = std::to_string(GetAngles());
    // Each row holds the line, the expected reply, the error code left behind and the commands the
    // instrument received; kNothing means none were sent, std::nullopt leaves them unchecked.
    // Keywords match in any case and may end at a semicolon. Wavelength index 3 is 400 + 3 * 10 =
    // 430, and an empty first argument, as in ";b", counts as missing.
    Check({
        {"getangles", angles, 0, kNothing},
        {"GetAngles", angles, 0, kNothing},
        {"GETWAVELENGTHS", "31", 0, kNothing},
        {"getwavelengths;", "31", 0, kNothing},
        {"getanglevalue 1", "SPEX", 0, kNothing},
        {"getanglevalue;0", "SPIN", 0, kNothing},
        {"getanglevalue", "", err::kMissingArguments, kNothing},
        {"getwavelengthvalue 3", "430", 0, kNothing},
        {"getwavelengthvalue", "", err::kMissingArguments, kNothing},
        {"setcontext a;b", "<00>", 0, kNothing},
        {"setcontext", "", err::kMissingArguments, kNothing},
        {"setcontext a", "", err::kMissingArguments, kNothing},
        {"setcontext ;b", "", err::kMissingArguments, kNothing},
        {"setlanguage", "", err::kMissingArguments, kNothing},
        {"setlanguage 407", "<00>", 0, kNothing},
    });
    // "407" is read as hexadecimal without a prefix. The low ten bits are the primary language:
    // 0x407 & 0x3FF = 7.
    EXPECT_EQ(CurrentLanguageCode(), L"007");  // primary language of 0x407
    // The last row succeeded with code 0, yet the text is still that of the row before it: success
    // resets the code and leaves the message.
    EXPECT_STREQ(LastErrorText(), "FAILED Execute: Missing Arguments");
}

TEST_F(InterpreterTest, KeywordsThatTalkToTheInstrument) {
    char config[64] = {};
    Instrument_GetConfigString(config);
    const std::string attributes = GetMeasAttributes();
    ASSERT_FALSE(attributes.empty());
    // The order of the rows matters: "status" reads 000 because nothing has been measured yet, and
    // the configuration and enable rows leave the state checked below. A measurement reads both
    // geometries back and then asks for the calibration status.
    Check({
        {"getattributes", attributes, 0, std::nullopt},
        {"getcalstatus", "0", 0, Commands{"CalStatus Get"}},
        {"getconfigstring", config, 0, std::nullopt},
        {"status", "000", 0, kNothing},
        {"setnormalmode", "<00>", 0, Commands{"Param Get AllowSampleStore", "GUI Get", "GUI Set MEASURE"}},
        {"Measure", "<00>", 0, Commands{"Meas", "Meas Get SPIN", "Meas Get SPEX", "CalStatus Get"}},
        {"measure;", "<00>", 0, Commands{"Meas", "Meas Get SPIN", "Meas Get SPEX", "CalStatus Get"}},
        {"enablevadaveda", "", err::kMissingArguments, kNothing},
        {"setclosedshoemode", "", err::kMissingArguments, kNothing},
        {"setconfiguration", "", err::kMissingArguments, kNothing},
        {"setconfiguration M1;B2", "<00>", 0, std::nullopt},
        {"setvadavedamode", "<00>", 0, std::nullopt},
        {"calibratestep", "", err::kMissingArguments, kNothing},
        {"calibratestep Gloss", "", err::kCalInvalidStep, kNothing},
        {"storeprofile", "", err::kMissingArguments, kNothing},
        {"getsignature", "", sim::kStatusBadArgument, Commands{"VadavEda Get Signature"}},
        {"enablevadaveda 1", "<00>", 0, std::nullopt},
    });
    EXPECT_NE(std::string(GetConfiguration()).find(".N1"), std::string::npos) << GetConfiguration();
    EXPECT_EQ(std::string(GetConfiguration()).rfind("M1.", 0), 0u) << GetConfiguration();

    // "status" after a measurement: data waiting, calibrated, profiling letter, code.
    ASSERT_STREQ(Execute("measure"), "<00>");
    // The letter is set directly so that the expected status is known. Reading the status must not
    // use up the measurement, hence the data-ready check after it.
    g_instrument.settings.profilingState = 'N';
    EXPECT_EQ(std::string(Execute("status")), std::string("101N") + GetConfiguration());
    EXPECT_EQ(IsDataReady(), 1);

    std::string values;
    // The simulated reflectances rise from 20 by 1.5 per wavelength, from 20.000000 to 65.000000.
    // The space after the last value is part of the reply, which comes from the measurement
    // already taken.
    for (int i = 0; i < kWavelengthCount; ++i) {
        char value[32];
        snprintf(value, sizeof value, "%f ", 20.0 + 1.5 * i);
        values += value;
    }
    Check({{"getspectraldata 0", values, 0, kNothing}, {"getspectraldata", "", err::kMissingArguments, kNothing}});

    Check({{"setclosedshoemode 1", "<00>", 0, std::nullopt}});
    EXPECT_NE(std::string(GetConfiguration()).find(".T3"), std::string::npos) << GetConfiguration();
    // The argument is compared as text: "01" is not "1" and switches the mode off just as "2"
    // does. Each round first switches it on, so .T0 cannot be left over from the round before.
    for (const char* other : {"setclosedshoemode 2", "setclosedshoemode 01"}) {
        Check({{"setclosedshoemode 1", "<00>", 0, std::nullopt}, {other, "<00>", 0, std::nullopt}});
        EXPECT_NE(std::string(GetConfiguration()).find(".T0"), std::string::npos) << other;
    }
}

TEST_F(InterpreterTest, RowsOfOtherOperationsFailAsTheirOperationDoes) {
    // Each row must hand its operation's own result and reason on, whatever the
    // operation does today.
    struct Row {
        const char* line;
        int (*operation)();
    } rows[] = {
        {"clearjobs", [] { return ClearJobs(); }},
        {"clearsamples", [] { return ClearSamples(); }},
        {"transmitjobs", [] { return TransmitJobs(); }},
        {"addjob  C:\\jobs\\a b.qjb", [] { return AddJob(" C:\\jobs\\a b.qjb"); }},
        {"backup C:\\b.bak", [] { return Backup("C:\\b.bak"); }},
        {"restore C:\\b.bak", [] { return Restore("C:\\b.bak"); }},
    };
    // The operation runs first on its own, then through its row, and the outcomes must match. In
    // the addjob row one space ends the keyword and the second belongs to the path, so the direct
    // call gets a path with a leading space.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Without the reset, a code left by an earlier row could pass for this operation's own.
        SetLastErrorCode(0);
        const int result = row.operation();
        const int code = LastErrorCode();
        const std::string reply = Execute(row.line);
        EXPECT_EQ(reply, result ? "<00>" : "");
        EXPECT_EQ(LastErrorCode(), result ? 0 : code);
    }
    // No sample has been read yet, so there are no tags and even index 0 is out of range; the date
    // reads as zeros. A trailing space alone is no argument.
    Check({
        {"addjob", "", err::kMissingArguments, kNothing},
        {"backup", "", err::kMissingArguments, kNothing},
        {"restore ", "", err::kMissingArguments, kNothing},
        {"getsampletagcount", std::to_string(GetSampleTagCount()), 0, kNothing},
        {"getsampletag", "", err::kMissingArguments, kNothing},
        {"getsampletag 0", "", err::kInvalidArgument, kNothing},
        {"getsampletag -1", "", err::kInvalidArgument, kNothing},
        {"getsamplereference", GetSampleReference(), 0, kNothing},
        {"getsampledatetime", "0000/00/00 00:00:00", 0, kNothing},
    });

    // A sample read back with its standard and tags.
    sim_.Modify([](sim::InstrumentState& s) {
        s.stored.standards.push_back(sim::StoredStandard{"Blue Tile", "GUID-BLUE", {}, {}});
        sim::StoredSample sample;
        sample.timeStamp = "01:02:03 02/03/2024";
        sample.standard = 1;
        sample.jobTags = "Batch Shift";
        std::string values;
        for (int i = 0; i < kWavelengthCount; ++i) values += (i ? " " : "") + std::to_string(i);
        sample.refl = {{"SPIN", values}, {"SPEX", values}};
        s.stored.samples.push_back(sample);
    });
    // Reads the sample into the driver; the rows below answer from that copy and send nothing.
    // Tags split at the space and count from 0, so "Shift" is tag 1 and 2 is past the end. The
    // time stamp is turned from month/day/year into year/month/day.
    ASSERT_EQ(SetCurrentSample(1), 1) << LastErrorText();
    Check({
        {"getsamplereference", "Blue Tile", 0, kNothing},
        {"getsampledatetime", "2024/02/03 01:02:03", 0, kNothing},
        {"getsampletagcount", "2", 0, kNothing},
        {"getsampletag 1", "Shift", 0, kNothing},
        {"getsampletag 2", "", err::kInvalidArgument, kNothing},
    });

    // Stands in for the dialog and cancels at once, so no window waits for a person.
    g_configDialog = [](int, HWND) { return IDCANCEL; };
    Check({{"configure", "", err::kUserAborted, kNothing}});
    EXPECT_STREQ(LastErrorText(), "User aborted the operation");
}

TEST_F(InterpreterTest, UvTargetOnlyOnTheUvModels) {
    // On this model the driver itself refuses the line; it is not passed through to the instrument
    // as an unknown line would be.
    Check({
        {"uvtarget set 100", "", err::kInvalidCommand, kNothing},
        {"uvtarget", "", err::kInvalidCommand, kNothing},
    });
    EXPECT_STREQ(LastErrorText(), "FAILED Execute: Invalid Command");
    for (int model : {134, 497}) {
        SCOPED_TRACE(model);
        UseModel(model);
        // Both limits belong to the range: 10 and 500 are sent, 9.99 and 501 are refused. "nan"
        // fails comparisons in either direction and 1e999 overflows, so a range check has to be
        // written with both in mind. A wrong word before the number is an invalid argument; no
        // number at all is a missing one.
        Check({
            {"uvtarget set 10", "<00>", 0, Commands{"CalUV Set UVinc Whiteness 10.000000", "CalUV Store"}},
            {"UVTARGET SET 500", "<00>", 0, Commands{"CalUV Set UVinc Whiteness 500.000000", "CalUV Store"}},
            {"uvtarget Set 123.25", "<00>", 0, Commands{"CalUV Set UVinc Whiteness 123.250000", "CalUV Store"}},
            {"uvtarget set 9.99", "", err::kInvalidArgument, kNothing},
            {"uvtarget set 501", "", err::kInvalidArgument, kNothing},
            {"uvtarget set nan", "", err::kInvalidArgument, kNothing},
            {"uvtarget set 1e999", "", err::kInvalidArgument, kNothing},
            {"uvtarget get 100", "", err::kInvalidArgument, kNothing},
            {"uvtarget set", "", err::kMissingArguments, kNothing},
            {"uvtarget", "", err::kMissingArguments, kNothing},
        });
    }
    // The model is still 497 from the last round. The target is already set when the store fails,
    // and the instrument's status 2 becomes the error code.
    sim_.Arm(sim::Fault::Matching("CalUV Store").Status(0x2));
    Check({{"uvtarget set 10", "", 2, Commands{"CalUV Set UVinc Whiteness 10.000000", "CalUV Store"}}});
}

TEST_F(InterpreterTest, StandardReflectancesOfALockedStandardAreRefused) {
    std::string error;
    ASSERT_TRUE(sim_.SetValue("standards.locked", "3", error)) << error;
    sim_.Modify([](sim::InstrumentState& s) { s.stored.standards.push_back(sim::StoredStandard{"Blue", "G", {}, {}}); });
    // A read of reflectances with a number is preceded by a Tag2 query for that standard; a locked
    // one ends there and the line itself is not sent. Without a number, or for the name, the line
    // goes out as typed with no query.
    Check({
        {"standard get refl 3", "", err::kAccessDenied, Commands{"Standard Get Tag2 3"}},
        {"STANDARD GET REFL 3", "", err::kAccessDenied, Commands{"Standard Get Tag2 3"}},
        // The keyword ends at ";" as well, and so do the words the check reads.
        {"standard;get refl 3", "", err::kAccessDenied, Commands{"Standard Get Tag2 3"}},
        {"Standard Get Refl 4", "1.5 2.5", 0, Commands{"Standard Get Tag2 4", "Standard Get Refl 4"}},
        {"standard get name 1", "Blue", 0, Commands{"standard get name 1"}},
        {"standard get refl", "1.5 2.5", 0, Commands{"standard get refl"}},
    });
    EXPECT_STREQ(LastErrorText(), "FAILED Execute: Access Denied");
    // If the query fails, the lock is unknown and the reflectances are not fetched.
    sim_.Arm(sim::Fault::Matching("Standard Get Tag2 *").Status(0x2));
    Check({{"standard get refl 4", "", 2, Commands{"Standard Get Tag2 4"}}});
}

TEST_F(InterpreterTest, OtherLinesGoToTheInstrument) {
    sim_.Arm(sim::Fault::Matching("text").Reply("text 0x0 got it"));
    // The part after the bar is hexadecimal, in either case, and goes out as raw bytes: 0A0b
    // becomes 0x0A 0x0B. The echoed command and its 0x0 status are taken off the reply.
    Check({{"text|0A0b", "got it", 0, std::nullopt}});
    ASSERT_EQ(sim_.Log().Entries().size(), 1u);
    EXPECT_EQ(sim_.Log().Entries()[0].payload, std::string("text|\x0A\x0B", 7));
    EXPECT_EQ(TimeoutMs(), 5000);

    Check({
        {"Param Get ColorSpace", "1", 0, Commands{"Param Get ColorSpace"}},
        {"Instrument Get Name", "<00>", 0, Commands{"Instrument Get Name"}},
        // A keyword with a letter appended is no keyword.
        {"measurex", "", sim::kStatusUnknownCommand, Commands{"measurex"}},
        {"testjob", "", sim::kStatusUnknownCommand, Commands{"testjob"}},
    });
    // The timeout follows the form of the last line: 5000 after the binary one, 3000 after text.
    EXPECT_EQ(TimeoutMs(), 3000);
}

// A 24-bit picture file of `width` x `height` whose pixel (x, y), counted from the top,
// is red x + 1, green y + 1, blue 0x80.
void WritePicture(const std::string& path, int width, int height) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes 12,
    // so a 3 x 2 file is 54 + 24 = 78 bytes long.
    const int row = (width * 3 + 3) / 4 * 4;
    std::string file(54 + row * height, '\0');
    auto put = [&](std::size_t at, unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<unsigned>(file.size()), 4);
    // Pixels start at 54, after the 14-byte file header and the 40-byte picture header. The
    // positive height written below means rows stored bottom up, and header fields not written
    // stay zero, which includes "no compression".
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<unsigned>(width), 4);
    put(22, static_cast<unsigned>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stored bottom up, pixels as blue, green, red.
            const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * row + x * 3;
            file[at] = static_cast<char>(0x80);
            file[at + 1] = static_cast<char>(y + 1);
            file[at + 2] = static_cast<char>(x + 1);
        }
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

// Sent before the picture data, and whether or not the picture file exists. The job's step refers
// to image3, so the name there and in the last line must be the same.
const Commands kSelfTestSetup = {
    "JOB CLEAR JOB ALL", "JOB CLEAR IMAGE ALL", "PROJECT CLEAR ALL", "JOB NEW TestJob", "JOB SET HEADER 1 0 0",
    "JOB SET STEP 0 OTHER 3 1 0 0 0 1 1 0", "JOB SET STEP 0 TITLE Help", "JOB SET STEP 0 IMAGENAME image3",
    "JOB SET STEP 0 STORE", "JOB STORE", "STANDARD CLEAR ALL", "STANDARD NEW TestStandard", "STANDARD STORE",
    "JOB SET IMAGE NAME image3",
};

class SelfTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        // Each picture column is answered with its number, so the reply shows which came last.
        sim_.Register("job set image data",
                      [](sim::CommandContext& c) { return sim::Reply::Ok("column " + c.Arg(0)); });
    }
};

TEST_F(SelfTest, PictureGoesColumnByColumnThroughTheInterpreter) {
    WritePicture(InFolder("image3.bmp"), 3, 2);
    Check({{"test job", "column 0", 0, std::nullopt}});
    Commands expected = kSelfTestSetup;
    // The column numbers count down, and the exclamation mark goes with the first column sent. The
    // reply stays that of column 0 although JOB STORE IMAGE follows it.
    expected.insert(expected.end(), {"JOB SET IMAGE DATA 2 ! ", "JOB SET IMAGE DATA 1 ", "JOB SET IMAGE DATA 0 ",
                                     "JOB STORE IMAGE"});
    EXPECT_EQ(Sent(), expected) << Lines(Sent());
    // Flipped top to bottom: each column runs from the picture's bottom row up.
    const std::vector<sim::LogEntry> log = sim_.Log().Entries();
    ASSERT_EQ(log.size(), expected.size());
    const std::size_t first = kSelfTestSetup.size();
    // The first column sent carries a header: width 3 and height 2 as 16-bit numbers, low byte
    // first. Its pixels have red 1, so column 2 is the picture's leftmost one (x = 0), while
    // column 0 has red 3. Each pixel goes as red, green, blue. The length is spelled out because
    // the header holds zero bytes: 24 characters + 4 + 6 = 34.
    EXPECT_EQ(log[first].payload, std::string("JOB SET IMAGE DATA 2 ! |\x03\x00\x02\x00"
                                              "\x01\x02\x80\x01\x01\x80", 34));
    EXPECT_EQ(log[first + 1].payload, std::string("JOB SET IMAGE DATA 1 |\x02\x02\x80\x02\x01\x80", 28));
    EXPECT_EQ(log[first + 2].payload, std::string("JOB SET IMAGE DATA 0 |\x03\x02\x80\x03\x01\x80", 28));
    EXPECT_EQ(sim_.State().stored.images, 1);
    EXPECT_EQ(sim_.State().stored.jobs.size(), 1u);
}

TEST_F(SelfTest, WithoutThePictureTheJobIsStillStored) {
    Commands expected = kSelfTestSetup;
    expected.push_back("JOB STORE IMAGE");
    Check({{"test job", "<00>", 0, expected}});
}

TEST_F(SelfTest, AFailingStepEndsTheTest) {
    WritePicture(InFolder("image3.bmp"), 3, 2);
    // Column 2 gets through, column 1 fails, and neither column 0 nor the final store follows.
    sim_.Arm(sim::Fault::Matching("JOB SET IMAGE DATA 1 *").Status(0x2));
    Check({{"test job", "", 2, std::nullopt}});
    EXPECT_EQ(Sent().back(), "JOB SET IMAGE DATA 1 ");
    sim_.Arm(sim::Fault::Matching("PROJECT CLEAR ALL").Status(0x2));
    Check({{"test job", "", 2, Commands{"JOB CLEAR JOB ALL", "JOB CLEAR IMAGE ALL", "PROJECT CLEAR ALL"}}});
}

TEST_F(InterpreterTest, ConnectRepliesWhatIdentificationLeft) {
    g_instrument.Disconnect();
    Store("Connection", "Dize_4711");
    // The last identification query through the interpreter asks whether Bluetooth is allowed.
    sim_.Modify([](sim::InstrumentState& s) { s.identity.bluetoothAllowed = "0"; });
    Check({{"connect", "0", 0, std::nullopt}});
    EXPECT_EQ(IsConnected(), 1);
    g_instrument.Disconnect();

    sim_.Arm(sim::Fault::Matching("version").Status(0x2));
    Check({{"connect", "", 2, std::nullopt}});
    EXPECT_EQ(IsConnected(), 0);
}

TEST_F(InterpreterTest, AnEarlierReplyStaysReadableAfterALongerOne) {
    // A nested call's caller may still hold the pointer it got when the outer call
    // replaces the reply with a longer one.
    const char* earlier = Execute("getwavelengths");
    // A reply of 100000 characters forces larger storage. If the old buffer were freed at that
    // point, `earlier` would point to released memory.
    sim_.Arm(sim::Fault::Matching("long").Reply("long 0x0 " + std::string(100000, 'a')));
    EXPECT_EQ(std::string(Execute("long")).size(), 100000u);
    EXPECT_STREQ(earlier, "31");
}

TEST_F(InterpreterTest, SelfTestArgumentMustBeJob) {
    // Unlike the keyword, the argument is case-sensitive and must match whole. No argument at all
    // is reported as invalid too, not as missing.
    Check({
        {"test", "", err::kInvalidArgument, kNothing},
        {"test JOB", "", err::kInvalidArgument, kNothing},
        {"test jobs", "", err::kInvalidArgument, kNothing},
    });
    EXPECT_STREQ(LastErrorText(), "FAILED Execute: Invalid Argument");
}

TEST_F(InterpreterTest, DisconnectLeavesTheInstrumentUnreachable) {
    Check({{"disconnect", "<00>", 0, kNothing}});
    EXPECT_EQ(IsConnected(), 0);
    // Without a connection these two fail with an empty reply and leave the code at 0, so the code
    // alone does not tell success from failure.
    Check({
        {"status", "", 0, kNothing},
        {"getsignature", "", 0, kNothing},
    });

    // Both calibration keywords run the guided calibration: every box it shows is
    // answered at once, and the row fails as the operation itself does.
    for (const char* line : {"calibrate", "UICalibrate"}) {
        SCOPED_TRACE(line);
        std::atomic<bool> done{false};
        std::thread person([&] {
            // FindBox is given a short wait, so the loop ends soon after `done` is set. Cancel is
            // tried first and OK only when that press fails, as for a box without a Cancel button.
            while (!done)
                if (HWND box = boxes::FindBox(50)) boxes::Press(box, IDCANCEL) || boxes::Press(box, IDOK);
        });
        const int result = Calibrate();
        const int code = LastErrorCode();
        const std::string reply = Execute(line);
        // Both runs can show boxes, so the helper must live until the second one returns. The
        // checks come after the join, since leaving the block with a thread not yet joined would
        // end the program.
        done = true;
        person.join();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(reply, "");
        EXPECT_EQ(LastErrorCode(), code);
    }
}

}  // namespace
