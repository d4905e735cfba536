#include "link/bcp_frame.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Taking int lets bytes such as 0xFF be listed without a narrowing error, and appending them
// singly keeps the zeros that a string literal would end at.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

TEST(BcpFrame, BuildsTheTenBytesOfMeas) {
    EXPECT_EQ(bcp::BuildPacket("Meas", 4), Bytes({0x7E, 0, 0, 0, 4, 'M', 'e', 'a', 's', 0x7F}));
}

TEST(BcpFrame, LengthFieldIsMostSignificantFirst) {
    // 256 is 0x0100, so the single 1 lands in the third length byte, and a reversed order would
    // move it to the second.
    const std::string packet = bcp::BuildPacket(std::string(256, 'a').data(), 256);
    ASSERT_EQ(packet.size(), 262u);
    EXPECT_EQ(packet.substr(0, 5), Bytes({0x7E, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(bcp::LengthField(packet.data()), 256u);
}

TEST(BcpFrame, PayloadKeepsFrameAndZeroBytes) {
    // The payload holds both frame bytes and zeros, so unwrapping has to find the end by the
    // length field and not by searching for 0x7F.
    const std::string payload = Bytes({0x7E, 0, 0x7F, 'x', 0});
    std::string out;
    ASSERT_EQ(bcp::UnwrapPacket(bcp::BuildPacket(payload.data(), payload.size()), bcp::LengthRule::kExact, out),
              bcp::FrameResult::kOk);
    EXPECT_EQ(out, payload);
}

TEST(BcpFrame, FixedBufferRefusesWhatDoesNotFit) {
    static char buffer[32000];
    // 31994 payload bytes and six frame bytes fill the buffer exactly, so one byte more must be
    // refused.
    const std::string largest(31994, 'p');
    EXPECT_EQ(bcp::BuildPacketInto(buffer, sizeof buffer, largest.data(), largest.size()), 32000u);
    EXPECT_EQ(static_cast<unsigned char>(buffer[31999]), 0x7F);
    const std::string tooLong(31995, 'p');
    // The packet built before left 0x7E here. Clearing it makes a partial write by the refused
    // call visible.
    buffer[0] = 0;
    EXPECT_EQ(bcp::BuildPacketInto(buffer, sizeof buffer, tooLong.data(), tooLong.size()), 0u);
    EXPECT_EQ(buffer[0], 0) << "nothing may be written when the packet does not fit";
    // Even an empty payload needs six bytes, one more than the five offered.
    EXPECT_EQ(bcp::BuildPacketInto(buffer, 5, "", 0), 0u);
}

struct UnwrapCase {
    const char* name;
    std::string received;
    bcp::LengthRule rule;
    bcp::FrameResult result;
    std::string payload;
};

TEST(BcpFrame, ReceiveChecks) {
    using bcp::FrameResult;
    using bcp::LengthRule;
    const std::string meas = bcp::BuildPacket("Meas", 4);
    const UnwrapCase cases[] = {
        {"empty packet", Bytes({0x7E, 0, 0, 0, 0, 0x7F}), LengthRule::kExact, FrameResult::kOk, ""},
        {"five bytes", Bytes({0x7E, 0, 0, 0, 0}), LengthRule::kExact, FrameResult::kTooShort, ""},
        {"five bytes, lenient", Bytes({0x7E, 0, 0, 0, 0}), LengthRule::kAtLeast, FrameResult::kTooShort, ""},
        {"wrong first byte", Bytes({0x7D, 0, 0, 0, 1, 'x', 0x7F}), LengthRule::kExact, FrameResult::kInvalid, ""},
        // The closing byte is never checked.
        {"other last byte", Bytes({0x7E, 0, 0, 0, 1, 'x', 0x00}), LengthRule::kExact, FrameResult::kOk, "x"},
        {"other last byte, lenient", Bytes({0x7E, 0, 0, 0, 1, 'x', 0x0D}), LengthRule::kAtLeast, FrameResult::kOk,
         "x"},
        {"length too short, exact", Bytes({0x7E, 0, 0, 0, 2, 'M', 'e', 'a', 's', 0x7F}), LengthRule::kExact,
         FrameResult::kInvalid, ""},
        {"length too short, lenient", Bytes({0x7E, 0, 0, 0, 2, 'M', 'e', 'a', 's', 0x7F}), LengthRule::kAtLeast,
         FrameResult::kOk, "Me"},
        {"extra bytes, exact", meas + "junk", LengthRule::kExact, FrameResult::kInvalid, ""},
        {"extra bytes, lenient", meas + "junk", LengthRule::kAtLeast, FrameResult::kOk, "Meas"},
        {"second packet, exact", meas + meas, LengthRule::kExact, FrameResult::kInvalid, ""},
        {"truncated, exact", meas.substr(0, 8), LengthRule::kExact, FrameResult::kInvalid, ""},
        {"truncated, lenient", meas.substr(0, 8), LengthRule::kAtLeast, FrameResult::kInvalid, ""},
        {"huge length", Bytes({0x7E, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), LengthRule::kAtLeast, FrameResult::kInvalid,
         ""},
    };
    for (const UnwrapCase& c : cases) {
        std::string payload = "untouched";
        EXPECT_EQ(bcp::UnwrapPacket(c.received, c.rule, payload), c.result) << c.name;
        EXPECT_EQ(payload, c.result == FrameResult::kOk ? c.payload : "untouched") << c.name;
    }
}

TEST(BcpFrame, AccumulateFrameCountsWhatIsMissing) {
    const std::string packet = bcp::BuildPacket("Meas 0x0", 8);
    std::string held;
    // Nothing is held yet, so the count asks for the five header bytes that carry the length. A
    // null pointer is fine with a size of zero.
    EXPECT_EQ(AccumulateFrame(held, nullptr, 0), 5);
    EXPECT_EQ(AccumulateFrame(held, packet.data(), 3), 2);
    // The header is now complete and announces 8 payload bytes, so 8 plus the end byte are
    // missing: 9.
    EXPECT_EQ(AccumulateFrame(held, packet.data() + 3, 2), 9);
    EXPECT_EQ(AccumulateFrame(held, packet.data() + 5, 8), 1);
    EXPECT_EQ(AccumulateFrame(held, packet.data() + 13, 1), 0);
    EXPECT_EQ(held, packet);
    // The held packet was already complete at 14 bytes. Four more make 18, and the surplus comes
    // back as a negative count.
    EXPECT_EQ(AccumulateFrame(held, packet.data(), 4), -4) << "bytes of a second packet";
}

TEST(BcpFrame, AccumulateFrameClampsHugeLengths) {
    std::string held;
    const std::string header = Bytes({0x7E, 0xFF, 0xFF, 0xFF, 0xFF});
    // The announced length plus the end byte exceeds the range of int, so the result must stop at
    // the largest value and not wrap to a negative one, which would mean surplus bytes.
    EXPECT_EQ(AccumulateFrame(held, header.data(), 5), INT_MAX);
}

}  // namespace
