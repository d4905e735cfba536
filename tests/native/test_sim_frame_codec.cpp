/*
 * Checks the framing of payloads in both directions: EncodeFrame builds the bytes, and FrameReader
 * gets them through Feed and hands out payloads through Next. A frame is a start byte, a four-byte
 * length, the payload and a closing byte. The reader keeps unfinished input between calls and
 * counts what it skipped or found wrong.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/core/frame_codec.h"

using sim::EncodeFrame;
using sim::FrameReader;

namespace {

// The explicit length keeps the zero bytes, where a plain literal would end at the first. The
// start and closing bytes 7E and 7F inside it show that frames are cut by length and not by
// searching for a marker.
const std::string kBinaryPayload("Put|\x00\x7E\x7F\x00", 8);

// One Feed can complete several frames, so Next is called until it returns false.
std::vector<std::string> Drain(FrameReader& reader) {
    std::vector<std::string> payloads;
    std::string payload;
    while (reader.Next(payload)) payloads.push_back(payload);
    return payloads;
}

}  // namespace

TEST(SimFrameCodec, FramesPayloadWithBigEndianLength) {
    EXPECT_EQ(EncodeFrame("Meas"), std::string("\x7E\x00\x00\x00\x04Meas\x7F", 10));
    std::string frame = EncodeFrame(std::string(256, 'x'));
    // 256 is 0x100, so the 1 stands in the third length byte.
    EXPECT_EQ(frame.substr(1, 4), std::string("\x00\x00\x01\x00", 4));
    EXPECT_EQ(frame.size(), 262u);
    EXPECT_EQ(EncodeFrame(""), std::string("\x7E\x00\x00\x00\x00\x7F", 6));
}

// The serial open's "*", binary payloads and an empty packet, cut at every size.
TEST(SimFrameCodec, ReassemblesPayloadsWhateverTheChunking) {
    const std::string stream = "*" + EncodeFrame("version") + EncodeFrame(kBinaryPayload) + EncodeFrame("");
    for (std::size_t chunk : {1u, 2u, 5u, 6u, 7u, 13u, 1000u}) {
        SCOPED_TRACE(chunk);
        FrameReader reader;
        std::vector<std::string> payloads;
        for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
            reader.Feed(stream.substr(pos, chunk));
            for (const std::string& p : Drain(reader)) payloads.push_back(p);
        }
        EXPECT_EQ(payloads, (std::vector<std::string>{"version", kBinaryPayload, ""}));
        // Only the leading "*" counts as skipped.
        EXPECT_EQ(reader.SkippedBytes(), 1u);
        EXPECT_EQ(reader.Pending(), 0u);
    }
}

TEST(SimFrameCodec, SkipsStrayBytesBetweenFrames) {
    FrameReader reader;
    reader.Feed("**x" + EncodeFrame("GUI Get") + "\r\n" + EncodeFrame("version"));
    EXPECT_EQ(Drain(reader), (std::vector<std::string>{"GUI Get", "version"}));
    EXPECT_EQ(reader.SkippedBytes(), 5u);
}

TEST(SimFrameCodec, HoldsBackAnUnfinishedFrame) {
    FrameReader reader;
    std::string frame = EncodeFrame("Param Get ColorSpace");
    reader.Feed(frame.substr(0, 9));
    EXPECT_TRUE(Drain(reader).empty());
    // Pending counts header bytes too: one start byte, four length bytes and "Para".
    EXPECT_EQ(reader.Pending(), 9u);
    reader.Feed(frame.substr(9));
    EXPECT_EQ(Drain(reader), std::vector<std::string>{"Param Get ColorSpace"});
}

TEST(SimFrameCodec, KeepsPayloadWhoseClosingByteIsWrong) {
    FrameReader reader;
    std::string frame = EncodeFrame("version");
    frame.back() = 'Z';
    reader.Feed(frame + EncodeFrame("GUI Get"));
    // The length still shows where the frame ends, so the next one is found as well.
    EXPECT_EQ(Drain(reader), (std::vector<std::string>{"version", "GUI Get"}));
    EXPECT_EQ(reader.BadTrailers(), 1u);
}

TEST(SimFrameCodec, TakesAnImpossibleLengthForAStrayStartByte) {
    // The length sent is 0x100000, or 1048576, above the limit of 1024 given here. Without a limit
    // the reader would hold back the good frame while waiting for that many bytes.
    FrameReader reader(1024);
    reader.Feed(std::string("\x7E\x00\x10\x00\x00", 5) + EncodeFrame("version"));
    EXPECT_EQ(Drain(reader), std::vector<std::string>{"version"});
}
