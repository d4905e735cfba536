// One connection of a byte-stream server: bytes in, whole payloads to the
// instrument, outputs back. Not thread-safe: one per connection, used by its I/O loop.
#pragma once

#include <cstddef>
#include <vector>

#include "sim/core/frame_codec.h"
#include "sim/core/instrument.h"
#include "sim/core/output.h"

namespace sim {

class StreamSession {
public:
    explicit StreamSession(Instrument& instrument) : instrument_(instrument) {}

    // The outputs for every command the bytes complete, in order.
    std::vector<Output> Feed(const char* data, std::size_t size);
    void Reset() { reader_.Reset(); }

private:
    Instrument& instrument_;
    FrameReader reader_;
};

}  // namespace sim
