// The frame accumulator and unwrapper over arbitrary received bytes, fed in the
// chunk sizes a link's reads might deliver.
#include "fuzz_input.h"
#include "link/bcp_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the read size, the rest is what arrives.
    const int chunk = 1 + data[0] % 16;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int total = static_cast<int>(size - 1);

    std::string text;
    int missing = AccumulateFrame(text, nullptr, 0);
    for (int at = 0; at < total && missing > 0; at += chunk) {
        const int count = total - at < chunk ? total - at : chunk;
        missing = AccumulateFrame(text, bytes + at, count);
    }
    fuzz::Check(text.size() <= static_cast<std::size_t>(total), "the accumulator invented bytes");

    for (bcp::LengthRule rule : {bcp::LengthRule::kExact, bcp::LengthRule::kAtLeast}) {
        std::string payload = "untouched";
        const bcp::FrameResult result = bcp::UnwrapPacket(text, rule, payload);
        if (result == bcp::FrameResult::kOk) {
            fuzz::Check(payload.size() == bcp::LengthField(text.data()), "payload size differs from its length field");
            fuzz::Check(payload.size() + bcp::kOverhead <= text.size(), "payload runs past the packet");
        } else {
            fuzz::Check(payload == "untouched", "a refused packet changed the payload");
        }
        if (rule == bcp::LengthRule::kExact && missing == 0 && text.size() >= bcp::kOverhead &&
            static_cast<unsigned char>(text[0]) == bcp::kStartByte)
            fuzz::Check(result == bcp::FrameResult::kOk, "a complete packet was refused");
    }

    // Whatever the payload, its packet unwraps to it again.
    const std::string packet = bcp::BuildPacket(bytes, static_cast<std::size_t>(total));
    std::string back;
    fuzz::Check(bcp::UnwrapPacket(packet, bcp::LengthRule::kExact, back) == bcp::FrameResult::kOk &&
                    back == std::string(bytes, static_cast<std::size_t>(total)),
                "a built packet does not unwrap to its payload");
    char fixed[64];
    const std::size_t written = bcp::BuildPacketInto(fixed, sizeof fixed, bytes, static_cast<std::size_t>(total));
    fuzz::Check(written == 0 ? packet.size() > sizeof fixed : std::string(fixed, written) == packet,
                "the fixed-buffer packet differs from the built one");
    return 0;
}
