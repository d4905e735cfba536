// The simulator's display capture, profile upload, signature and standard access flag.
#include <gtest/gtest.h>

#include <string>

#include "sim/core/instrument.h"

namespace {

std::string Table(const char* head, int values) {
    std::string command = head;
    for (int i = 0; i < values; ++i) command += " " + std::to_string(i) + ".50000";
    return command;
}

TEST(SimScreenProfile, DisplayBlocksCarryTheWholePictureInOrder) {
    sim::Instrument instrument;
    std::string error;
    ASSERT_TRUE(instrument.SetValue("display.blocks", "3", error)) << error;
    EXPECT_EQ(instrument.Respond("screen capture"), "screen 0x0 240 320 3");
    std::string all;
    for (int i = 0; i < 3; ++i) {
        const std::string reply = instrument.Respond("screen capture " + std::to_string(i));
        ASSERT_EQ(reply.rfind("screen 0x0|", 0), 0u) << i;
        // The prefix "screen 0x0|" is 11 characters, and the rest is raw picture bytes that may
        // hold zeros, hence std::string throughout.
        all += reply.substr(11);
    }
    ASSERT_EQ(all.size(), 240u * 320u * 3u);
    // The samples are the first pixel, the two on either side of the first multiple of 240, and
    // the last one, 240 * 320 - 1. Each takes three bytes, so pixel 240 starts at byte 720.
    for (long p : {0L, 239L, 240L, 76799L}) {
        const auto rgb = sim::DisplayPixel(p);
        EXPECT_EQ(all.substr(static_cast<std::size_t>(p) * 3, 3), std::string(rgb.begin(), rgb.end())) << p;
    }
    // Blocks count from 0, so with three of them number 3 is the first one refused.
    EXPECT_EQ(instrument.Respond("screen capture 3"), "screen 0x2");
    EXPECT_EQ(instrument.Respond("screen capture -1"), "screen 0x2");
}

TEST(SimScreenProfile, ProfileUploadChecksEachCommand) {
    sim::Instrument instrument;
    // The cases run in order on one instrument, and the order counts: the signature is refused
    // until Store has run. Replies repeat the command word in the spelling it was sent with.
    const struct {
        std::string command;
        const char* reply;
    } cases[] = {
        {"Vadaveda set version 1.50", "Vadaveda 0x0"},
        {"Vadaveda set version", "Vadaveda 0x2"},
        {"Vadaveda set WhenCreated 01 01 16 12 00 00", "Vadaveda 0x0"},
        {"Vadaveda set WhenCreated 01 01 16", "Vadaveda 0x2"},
        {Table("Vadaveda set SPIN White", 31), "Vadaveda 0x0"},
        {Table("Vadaveda set SPEX Bandwidth", 31), "Vadaveda 0x0"},
        {Table("Vadaveda set SPIN Dark", 30), "Vadaveda 0x2"},
        {Table("Vadaveda set SPIN Gloss", 31), "Vadaveda 0x2"},
        {"VadavEda Get Signature", "VadavEda 0x2"},
        {"Vadaveda Store", "Vadaveda 0x0"},
        {"VadavEda Get Signature", "VadavEda 0x0 S5G4V2W0A2BC190H03E8C5A000000N05ZU47VEX7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(instrument.Respond(c.command), c.reply) << c.command;
    const sim::InstrumentState state = instrument.State();
    EXPECT_EQ(state.profileUpload.version, "1.50");
    EXPECT_EQ(state.profileUpload.whenCreated, "01 01 16 12 00 00");
    // This must be an ASSERT, since at() below throws when the table is missing.
    ASSERT_EQ(state.profileUpload.tables.count("SPIN White"), 1u);
    EXPECT_EQ(state.profileUpload.tables.at("SPIN White").substr(0, 16), "0.50000 1.50000 ");
    // Only the one Store counts, not the uploads or the refused commands.
    EXPECT_EQ(state.profileUpload.stores, 1);
}

TEST(SimScreenProfile, LockedStandardsAnswerTag2) {
    sim::Instrument instrument;
    std::string error;
    // The value is a list of standard numbers, so 7 answers 1 while 4, which is not in it, answers
    // 0.
    ASSERT_TRUE(instrument.SetValue("standards.locked", "3 7", error)) << error;
    EXPECT_EQ(instrument.Respond("Standard Get Tag2 7"), "Standard 0x0 T2 1");
    EXPECT_EQ(instrument.Respond("Standard Get Tag2 4"), "Standard 0x0 T2 0");
    EXPECT_EQ(instrument.Respond("Standard Get Tag2"), "Standard 0x2");
}

}  // namespace
