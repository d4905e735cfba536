/*
 * Passes received bytes to the frame reader, then hands each completed payload to the instrument
 * in turn.
 */
#include "sim/core/stream_session.h"

#include <string>

namespace sim {

std::vector<Output> StreamSession::Feed(const char* data, std::size_t size) {
    reader_.Feed(data, size);
    std::vector<Output> outputs;
    std::string payload;
    while (reader_.Next(payload)) outputs.push_back(instrument_.Handle(payload));
    return outputs;
}

}  // namespace sim
