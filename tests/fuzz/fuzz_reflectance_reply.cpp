// The values of one spectral set read out of a "Meas Get" reply.
#include <cmath>

#include "control/model_profile.h"
#include "control/reflectance_reply.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    // One slot past the set, so a write beyond `count` shows as a changed guard.
    float values[kWavelengthCount + 1];
    const float guard = -12345.0f;
    values[kWavelengthCount] = guard;
    const int read = ParseSpectralValues(reply, values, kWavelengthCount);
    fuzz::Check(read >= 0 && read <= kWavelengthCount, "read count outside the set");
    fuzz::Check(values[kWavelengthCount] == guard, "a value written past the set");
    for (int i = 0; i < read; ++i) fuzz::Check(std::isfinite(values[i]), "a value no float holds");
    return 0;
}
