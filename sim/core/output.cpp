/*
 * Joins the chunk bytes in order, leaving out delays and drop.
 */
#include "sim/core/output.h"

namespace sim {

std::string Output::Bytes() const {
    std::string all;
    for (const Chunk& chunk : chunks) all += chunk.bytes;
    return all;
}

}  // namespace sim
