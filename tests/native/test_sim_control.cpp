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
        EXPECT_EQ(Answer(instrument, line).substr(0, 4), "ERR ") << line;
    }
    EXPECT_EQ(instrument.Respond("GUI Get"), "GUI 0x0 MAIN 0");  // nothing was armed
}

TEST(SimControl, SetsAndReadsStateValues) {
    Instrument instrument;
    EXPECT_EQ(Answer(instrument, "set name   Lab Unit 3  \r"), "OK");
    EXPECT_EQ(Answer(instrument, "get name"), "OK Lab Unit 3");
    EXPECT_EQ(instrument.Respond("Instrument Get Name"), "Instrument 0x0 Lab Unit 3");
    EXPECT_EQ(Answer(instrument, "set name"), "OK");
    EXPECT_EQ(Answer(instrument, "get name"), "OK");
    EXPECT_EQ(Answer(instrument, "get param.MeasTriggerMode"), "OK 2");
    EXPECT_EQ(Answer(instrument, "ping"), "OK");
}

TEST(SimControl, ScriptsTheInstrument) {
    Instrument instrument;
    EXPECT_EQ(Answer(instrument, "trigger"), "OK");
    EXPECT_EQ(instrument.Respond("meas done?"), "meas 0x0");
    EXPECT_EQ(Answer(instrument, "fault match=GUI%20Get status=84"), "OK");
    EXPECT_EQ(instrument.Respond("gui get"), "gui 0x84");
    EXPECT_EQ(Answer(instrument, "busy match=Meas wait=100 total=900 polls=1"), "OK");
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x5 100 900");
    EXPECT_EQ(Answer(instrument, "clearfaults"), "OK");
    EXPECT_EQ(instrument.Respond("Meas"), "Meas 0x0");
    EXPECT_EQ(Answer(instrument, "count"), "OK 4");
}

TEST(SimControl, LogLinesCarryEveryByte) {
    Instrument instrument;
    instrument.Handle("version");
    instrument.Handle(std::string("File Put a b|\x00\n\xFF", 16));
    std::string answer = Answer(instrument, "log");
    std::size_t first = answer.find('\n');
    EXPECT_EQ(answer.substr(0, first), "OK 2");
    std::vector<sim::LogEntry> parsed;
    std::size_t pos = first + 1;
    while (pos <= answer.size()) {
        std::size_t eol = answer.find('\n', pos);
        if (eol == std::string::npos) eol = answer.size();
        sim::LogEntry entry;
        ASSERT_TRUE(sim::ParseLogLine(answer.substr(pos, eol - pos), entry));
        parsed.push_back(entry);
        pos = eol + 1;
    }
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].payload, "version");
    EXPECT_EQ(parsed[1].payload, std::string("File Put a b|\x00\n\xFF", 16));
    EXPECT_EQ(parsed[1].index, 2u);
    EXPECT_EQ(Answer(instrument, "clearlog"), "OK");
    EXPECT_EQ(Answer(instrument, "log"), "OK 0");
}

TEST(SimControl, ServerActionsComeBackToTheServer) {
    Instrument instrument;
    ControlResult wait = HandleControlLine(instrument, "wait match=Meas%20Get%20* timeout=1500 from=3");
    EXPECT_EQ(wait.action, ControlResult::Action::Wait);
    EXPECT_EQ(wait.waitPattern, "Meas Get *");
    EXPECT_EQ(wait.waitTimeoutMs, 1500);
    EXPECT_EQ(wait.waitFrom, 3u);
    EXPECT_EQ(HandleControlLine(instrument, "drop").action, ControlResult::Action::Drop);
    EXPECT_EQ(HandleControlLine(instrument, "QUIT").action, ControlResult::Action::Quit);
    EXPECT_EQ(HandleControlLine(instrument, "reset").action, ControlResult::Action::Reset);
    EXPECT_EQ(sim::WaitAnswer(2), "OK 2");
    EXPECT_EQ(sim::WaitAnswer(-1), "ERR timeout");
}
