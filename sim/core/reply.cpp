/*
 * Builds the reply text: echo, a blank, the hex status, then the optional parts.
 */
#include "sim/core/reply.h"

#include <cstdio>

namespace sim {

std::string FormatStatus(int status) {
    // A 32-bit status needs at most "0xFFFFFFFF" plus the terminator, 11 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(status));
    return text;
}

std::string FormatReply(const std::string& echo, const Reply& reply) {
    std::string text = echo + " " + FormatStatus(reply.status);
    if (!reply.payload.empty()) text += " " + reply.payload;
    // The flag decides, so empty binary still writes the bar.
    if (reply.hasBinary) text += "|" + reply.binary;
    return text;
}

}  // namespace sim
