// A profile signature as the instrument reports it: every field length read from it is
// checked before use, so no input reads past its end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interpreter/signature_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodeSignature(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
