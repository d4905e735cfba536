#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/core/frame_codec.h"
#include "sim/core/instrument.h"

using sim::Fault;
using sim::Instrument;
using sim::Output;

namespace {

const std::string kVersionReply = "version 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345";
// Must stay below kVersionReply, because the initialisers run in order of definition. The 39-byte
// reply becomes a frame of 45 bytes.
const std::string kFrame = sim::EncodeFrame(kVersionReply);

struct FaultCase {
    const char* name;
    Fault fault;
    std::vector<sim::Chunk> chunks;
    bool drop;
};

// The first chunk gets delay 0 and the later ones get gap. Cutting the 45-byte frame by 4 gives
// eleven chunks of 4 bytes and a last one of 1.
std::vector<sim::Chunk> Split(const std::string& bytes, std::size_t size, int gap) {
    std::vector<sim::Chunk> chunks;
    for (std::size_t pos = 0; pos < bytes.size(); pos += size)
        chunks.push_back(sim::Chunk{pos ? gap : 0, bytes.substr(pos, size)});
    return chunks;
}

std::string WithFirstByte(std::string frame, char first) {
    frame[0] = first;
    return frame;
}

std::string WithLength(const std::string& payload, std::uint32_t length) {
    return sim::EncodeFrameRaw(payload, sim::kFrameStart, length);
}

std::vector<FaultCase> Cases() {
    const auto n = static_cast<std::uint32_t>(kVersionReply.size());
    return {
        {"status", Fault::Next().Status(0x84), {{0, sim::EncodeFrame("version 0x84")}}, false},
        {"reply", Fault::Next().Reply("version 0x5 400"), {{0, sim::EncodeFrame("version 0x5 400")}}, false},
        {"delay", Fault::Next().Delay(250), {{250, kFrame}}, false},
        {"no reply", Fault::Next().NoReply(), {}, false},
        {"split", Fault::Next().Split(4, 15), Split(kFrame, 4, 15), false},
        {"delayed split", Fault::Next().Delay(30).Split(30), {{30, kFrame.substr(0, 30)}, {0, kFrame.substr(30)}}, false},
        {"twice", Fault::Next().Twice(), {{0, kFrame + kFrame}}, false},
        {"empty packet", Fault::Next().Empty(), {{0, sim::EncodeFrame("")}}, false},
        {"bad start", Fault::Next().BadStart(), {{0, WithFirstByte(kFrame, '#')}}, false},
        {"bad end", Fault::Next().BadEnd(0x0D), {{0, sim::EncodeFrameRaw(kVersionReply, sim::kFrameStart, n, 0x0D)}},
         false},
        {"long length", Fault::Next().BadLength(3), {{0, WithLength(kVersionReply, n + 3)}}, false},
        {"short length", Fault::Next().BadLength(-1), {{0, WithLength(kVersionReply, n - 1)}}, false},
        {"drop", Fault::Next().Drop(), {}, true},
        {"drop in frame", Fault::Next().Drop(7), {{0, kFrame.substr(0, 7)}}, true},
        {"drop later", Fault::Next().Delay(100).Drop(), {{100, ""}}, true},
    };
}

void ExpectOutput(const Output& out, const std::vector<sim::Chunk>& chunks, bool drop) {
    // Leaves this helper before the loop could index past the end of out.chunks; the calling test
    // still goes on.
    ASSERT_EQ(out.chunks.size(), chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(out.chunks[i].delayMs, chunks[i].delayMs) << "chunk " << i;
        EXPECT_EQ(out.chunks[i].bytes, chunks[i].bytes) << "chunk " << i;
    }
    EXPECT_EQ(out.drop, drop);
}

}  // namespace

TEST(SimFaults, EachKindShapesTheReplyBytes) {
    for (const FaultCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Instrument instrument;
        instrument.Arm(c.fault);
        ExpectOutput(instrument.Handle("version"), c.chunks, c.drop);
        ExpectOutput(instrument.Handle("version"), {{0, kFrame}}, false);  // spent after one use
    }
}

TEST(SimFaults, NthCountsFromArming) {
    Instrument instrument;
    instrument.Handle("version");
    instrument.Handle("version");
    // The two version commands came before arming, so the fault falls on the third GUI Get and not
    // on the first.
    instrument.Arm(Fault::Nth(3).Status(0x84));
    EXPECT_EQ(instrument.Respond("GUI Get"), "GUI 0x0 MAIN 0");
    EXPECT_EQ(instrument.Respond("GUI Get"), "GUI 0x0 MAIN 0");
    EXPECT_EQ(instrument.Respond("GUI Get"), "GUI 0x84");
    EXPECT_EQ(instrument.Respond("GUI Get"), "GUI 0x0 MAIN 0");
}

TEST(SimFaults, PatternSelectsCommandsForItsNumberOfTimes) {
    Instrument instrument;
    instrument.Arm(Fault::Matching("param get *").Times(2).Status(0x8E));
    EXPECT_EQ(instrument.Respond("Param Set VolumeLevel 1"), "Param 0x0");
    EXPECT_EQ(instrument.Respond("Param Get VolumeLevel"), "Param 0x8E");
    EXPECT_EQ(instrument.Respond("version").substr(0, 11), "version 0x0");
    EXPECT_EQ(instrument.Respond("PARAM GET ColorSpace"), "PARAM 0x8E");
    // Both uses are spent, and neither the Set nor version counted towards them. The value 1 is
    // the one set above.
    EXPECT_EQ(instrument.Respond("Param Get VolumeLevel"), "Param 0x0 1");
}

TEST(SimFaults, UnlimitedFaultAndFirstArmedWins) {
    Instrument instrument;
    instrument.Arm(Fault::Matching("meas done?").Times(0).Status(0x94));
    // This fault would fit "meas done?" too, but the one armed earlier takes those commands. Being
    // passed over does not use it up, so it is still there for GUI Get.
    instrument.Arm(Fault::Next().Status(0x1F));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(instrument.Respond("meas done?"), "meas 0x94");
    EXPECT_EQ(instrument.Respond("GUI Get"), "GUI 0x1F");
}

// A refused command changes nothing; a lost reply still leaves the command done.
TEST(SimFaults, StatusFaultSkipsTheCommandButLostReplyDoesNot) {
    Instrument instrument;
    instrument.Arm(Fault::Next().Status(0x2));
    instrument.Handle("Param Set VolumeLevel 0");
    // "2" is the value from before the refused Set.
    EXPECT_EQ(instrument.State().FindParam("VolumeLevel")->value, "2");
    instrument.Arm(Fault::Next().NoReply());
    EXPECT_TRUE(instrument.Handle("Param Set VolumeLevel 0").Silent());
    EXPECT_EQ(instrument.State().FindParam("VolumeLevel")->value, "0");
}
