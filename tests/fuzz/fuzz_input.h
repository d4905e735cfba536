// What the fuzz targets share: splitting one input into the arguments of a parser,
// and a check that ends the run as a crash, so libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// The input cut at its first `parts - 1` line feeds; missing parts are empty. Kept
// inputs stay readable text this way.
inline std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size, std::size_t parts) {
    std::vector<std::string> out;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (out.size() + 1 < parts) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    out.push_back(start <= text.size() ? text.substr(start) : std::string());
    out.resize(parts);
    return out;
}

inline void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
