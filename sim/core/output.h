// What a server writes back for one command, independent of the transport, so the
// pseudo-terminal, TCP and named-pipe servers apply scripted faults the same way.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct Chunk {
    int delayMs = 0;    // wait before writing these bytes
    std::string bytes;
};

struct Output {
    std::vector<Chunk> chunks;  // written in order; empty means no reply at all
    bool drop = false;          // after the chunks, the server hangs up the link

    bool Silent() const { return chunks.empty() && !drop; }
    std::string Bytes() const;  // all chunks joined, for tests
};

}  // namespace sim
