#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/core/control_protocol.h"
#include "sim/core/text_util.h"

using sim::ControlResult;
using sim::Fault;
using sim::HandleControlLine;
using sim::Instrument;

namespace {

std::string Answer(Instrument& instrument, const std::string& line) {
    return HandleControlLine(instrument, line).answer;
}

}  // namespace

// What a Windows test scripts must arrive as the same fault in the simulator.
TEST(SimControl, FaultOptionsSurviveTheLine) {
    const Fault faults[] = {
        Fault::Next().Status(0x8E),
        Fault::Nth(4).Reply("Meas 0x5 400"),
        Fault::Matching("Param Get *").Times(0).Delay(120).Split(3, 7),
        Fault::Matching("version").Twice().BadStart(0x7D).BadLength(-2),
        Fault::Next().Empty().BadEnd(0x0A),
        Fault::Next().Drop(9),
        Fault::Next().NoReply().Reply(std::string("a b=c%\x00\xFF", 9)),
    };
    for (const Fault& fault : faults) {
        std::string line = sim::FormatFaultOptions(fault);
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('\0'), std::string::npos);
        Fault parsed;
        std::string error;
        ASSERT_TRUE(sim::ParseFaultOptions(sim::SplitWords(line), parsed, error)) << error;
        EXPECT_EQ(sim::FormatFaultOptions(parsed), line);
        EXPECT_EQ(parsed.reply, fault.reply);
        EXPECT_EQ(parsed.pattern, fault.pattern);
    }
}

TEST(SimControl, BadRequestsAreRefused) {
    Instrument instrument;
    for (const char* line : {"fault nth=0", "fault status=zz", "fault bogus", "fault reply=%G1", "busy wait=10",
                             "busy match=Meas polls=x", "wait timeout=5", "set", "get", "set nosuch 1",
                             "get nosuch", "set calibrated perhaps", "frobnicate", ""}) {
        // The blank after "ERR" is part of the check, and an empty line is refused as well.
        EXPECT_EQ(Answer(instrument, line).substr(0, 4), "ERR ") << line;
    }
    EXPECT_EQ(instrument.Respond("GUI Get"), "GUI 0x0 MAIN 0");  // nothing was armed
}

// A number the field cannot hold is refused whole, never wrapped, clamped or
// allocated, and the next line is served as usual.
TEST(SimControl, NumbersOutsideTheirRangeAreRefused) {
    Instrument instrument;
    const struct {
        const char* bad;
        const char* good;
    } cases[] = {
        {"file fill . l 447777777777777777", "file fill . l 16"},
        {"file fill A B 16777217", "file fill A B 16777216"},
        {"file fill A B 99999999999999999999", "file fill A B 0"},
        {"file fill A B 12k", "file fill A B 12"},
        {"fault nth=4294967297", "fault nth=1"},
        {"fault times=4294967296", "fault times=0"},
        {"fault times=-1", "fault times=2"},
        {"fault status=100000000", "fault status=FFFFFFFF"},
        {"fault status=-1", "fault status=84"},
        {"fault delay=-5", "fault delay=5"},
        {"fault delay=4294967396", "fault delay=100"},
        {"fault delay=1.5", "fault delay=1"},
        {"fault delay=", "fault delay=0"},
        {"fault delay", "fault noreply"},
        {"fault gap=-1", "fault gap=1"},
        {"fault chunk=-1", "fault chunk=1"},
        {"fault badstart=100", "fault badstart=FF"},
        {"fault badend=-1", "fault badend=0"},
        {"fault badlength=2147483648", "fault badlength=-2147483648"},
        {"fault drop=-1", "fault drop=9"},
        {"busy match=Meas wait=2147483648", "busy match=Meas wait=2147483647"},
        {"busy match=Meas total=-1", "busy match=Meas total=0"},
        {"busy match=Meas polls=-1", "busy match=Meas polls=0"},
        {"busy match=Meas for=-5", "busy match=Meas for=5"},
        {"busy match=Meas times=-1", "busy match=Meas times=1"},
        {"busy match=Meas polls=x", "busy match=Meas polls=1"},
        {"wait match=x timeout=-1", "wait match=x timeout=0"},
        {"wait match=x timeout=99999999999", "wait match=x timeout=10"},
        {"wait match=x from=-1", "wait match=x from=1"},
        {"set display.blocks 4294967304", "set display.blocks 8"},
        {"set screen.number 0x100000000", "set screen.number 0x10"},
        {"addsample standard=4294967297", "addsample standard=1"},
        {"addsample tagstatus=1FFFFFFFF", "addsample tagstatus=C8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        EXPECT_EQ(Answer(instrument, c.bad).substr(0, 4), "ERR ");
        const ControlResult good = HandleControlLine(instrument, c.good);
        EXPECT_TRUE(good.answer == "OK" || good.action == ControlResult::Action::Wait) << c.good << ": " << good.answer;
        EXPECT_EQ(Answer(instrument, "ping"), "OK");
        EXPECT_EQ(Answer(instrument, "clearfaults"), "OK");
    }
}

TEST(SimControl, SetsAndReadsStateValues) {
    Instrument instrument;
    // Blanks around the value and the carriage return are removed, those inside it are kept.
    EXPECT_EQ(Answer(instrument, "set name   Lab Unit 3  \r"), "OK");
    EXPECT_EQ(Answer(instrument, "get name"), "OK Lab Unit 3");
    EXPECT_EQ(instrument.Respond("Instrument Get Name"), "Instrument 0x0 Lab Unit 3");
    // A key without a value clears it, whereas "set" without a key is an error. Reading the empty
    // value gives "OK" with no blank after it.
    EXPECT_EQ(Answer(instrument, "set name"), "OK");
    EXPECT_EQ(Answer(instrument, "get name"), "OK");
    EXPECT_EQ(Answer(instrument, "get param.MeasTriggerMode"), "OK 2");
    EXPECT_EQ(Answer(instrument, "ping"), "OK");
}

TEST(SimControl, ScriptsTheInstrument) {
    Instrument instrument;
    EXPECT_EQ(Answer(instrument, "trigger"), "OK");
    EXPECT_EQ(instrument.Respond("meas done?"), "meas 0x0");
    // "%20" stands for a blank inside a value, since blanks separate the options. The status is
    // hexadecimal, and the pattern matches in any case of letters.
    EXPECT_EQ(Answer(instrument, "fault match=GUI%20Get status=84"), "OK");
    EXPECT_EQ(instrument.Respond("gui get"), "gui 0x84");
    EXPECT_EQ(Answer(instrument, "busy match=Meas wait=100 total=900 polls=1"), "OK");
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x5 100 900");
    // Removes the busy rule as well, so the next Meas is answered at once.
    EXPECT_EQ(Answer(instrument, "clearfaults"), "OK");
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x0");
    // Counts the four commands sent through Respond; the control lines are not among them.
    EXPECT_EQ(Answer(instrument, "count"), "OK 4");
}

TEST(SimControl, LogLinesCarryEveryByte) {
    Instrument instrument;
    instrument.Handle("version");
    // The length is given because the text holds a zero byte: 13 characters up to the bar and 3
    // after it.
    instrument.Handle(std::string("File Put a b|\x00\n\xFF", 16));
    std::string answer = Answer(instrument, "log");
    std::size_t first = answer.find('\n');
    EXPECT_EQ(answer.substr(0, first), "OK 2");
    std::vector<sim::LogEntry> parsed;
    std::size_t pos = first + 1;
    while (pos <= answer.size()) {
        std::size_t eol = answer.find('\n', pos);
        // The last line has no line feed; taking the end of the text for it moves pos past the end
        // and stops the loop.
        if (eol == std::string::npos) eol = answer.size();
        sim::LogEntry entry;
        ASSERT_TRUE(sim::ParseLogLine(answer.substr(pos, eol - pos), entry));
        parsed.push_back(entry);
        pos = eol + 1;
    }
    // The line feed in the second payload has to be escaped, or it would split that entry into two
    // lines.
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].payload, "version");
    EXPECT_EQ(parsed[1].payload, std::string("File Put a b|\x00\n\xFF", 16));
    // Log entries are numbered from 1.
    EXPECT_EQ(parsed[1].index, 2u);
    EXPECT_EQ(Answer(instrument, "clearlog"), "OK");
    EXPECT_EQ(Answer(instrument, "log"), "OK 0");
}

TEST(SimControl, ServerActionsComeBackToTheServer) {
    Instrument instrument;
    // The wait is not carried out here: the pattern, timeout and starting entry are only handed
    // back in the result.
    ControlResult wait = HandleControlLine(instrument, "wait match=Meas%20Get%20* timeout=1500 from=3");
    EXPECT_EQ(wait.action, ControlResult::Action::Wait);
    EXPECT_EQ(wait.waitPattern, "Meas Get *");
    EXPECT_EQ(wait.waitTimeoutMs, 1500);
    EXPECT_EQ(wait.waitFrom, 3u);
    EXPECT_EQ(HandleControlLine(instrument, "drop").action, ControlResult::Action::Drop);
    EXPECT_EQ(HandleControlLine(instrument, "QUIT").action, ControlResult::Action::Quit);
    EXPECT_EQ(HandleControlLine(instrument, "reset").action, ControlResult::Action::Reset);
    EXPECT_EQ(sim::WaitAnswer(2), "OK 2");
    // A negative number stands for a wait that ran out of time.
    EXPECT_EQ(sim::WaitAnswer(-1), "ERR timeout");
}
