// Profile files for the tests of "storeprofile", built byte by byte in the file's
// little-endian layout. Portable: the native and the Windows tests both use it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace profiletest {

inline void Put32(std::vector<unsigned char>& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void PutFloat(std::vector<unsigned char>& file, std::size_t at, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put32(file, at, bits);
}

inline void PutDouble(std::vector<unsigned char>& file, std::size_t at, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    Put32(file, at, static_cast<std::uint32_t>(bits));
    Put32(file, at + 4, static_cast<std::uint32_t>(bits >> 32));
}

// A profile of `size` bytes with variable parts of `first` and `second` bytes. Entry e
// of table t (White, Wavelength, Linear, Dark, Bandwidth) of spectral set s holds
// value(s, t, e); set 1's records come first in the file, as the instrument writes them.
template <class Value>
std::vector<unsigned char> MakeProfile(std::size_t size, std::uint32_t first, std::uint32_t second, float version,
                                       double created, Value value) {
    std::vector<unsigned char> file(size, 0xEE);
    PutFloat(file, 0, version);
    Put32(file, 16, first);
    PutDouble(file, 20 + first, created);
    Put32(file, 29 + first, second);
    const std::size_t tables = 33 + first + second;
    for (int set = 0; set < 2; ++set) {
        const std::size_t records = tables + (set == 1 ? 0 : 640);
        const std::size_t bandwidths = tables + 1280 + (set == 1 ? 0 : 160);
        for (int entry = 0; entry < 40; ++entry) {
            for (int table = 0; table < 4; ++table)
                PutFloat(file, records + entry * 16 + table * 4, value(set, table, entry));
            PutFloat(file, bandwidths + entry * 4, value(set, 4, entry));
        }
    }
    return file;
}

}  // namespace profiletest
