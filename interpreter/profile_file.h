// The binary profile file that "storeprofile" uploads, and the commands that carry it
// to the instrument. Every offset and length comes from the file, so each is checked
// against the bytes read before it is used.
//
// No Windows header here: the native build tests and fuzzes this file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t kProfileMinBytes = 1656;
constexpr std::size_t kProfileMaxBytes = 3000;  // the reader stops here
constexpr int kProfileTableCount = 5;           // White, Wavelength, Linear, Dark, Bandwidth
constexpr int kProfileValues = 31;              // entries 4 to 34 of each 40-entry table

struct ProfileData {
    float version = 0.0f;
    double created = 0.0;  // OLE automation date: days since 30 December 1899
    // [spectral set][table][value]
    std::array<std::array<std::array<float, kProfileValues>, kProfileTableCount>, 2> tables{};
};

enum class ProfileParse { Ok, TooShort, BadLength };

// Reads the first min(size, 3000) bytes. TooShort below 1656 bytes; BadLength when a
// stored length is negative or puts the tables beyond the bytes read.
ProfileParse ParseProfile(const unsigned char* data, std::size_t size, ProfileData& profile);

// Calendar fields of an OLE date: month, day, year, hour, minute, second (the time
// rounded to the second); false for a date outside years 100 to 9999 or not finite.
bool OleDateFields(double date, int fields[6]);

// The upload in order: version, creation time, then each table for set 0 and set 1
// (ten commands of 31 values). "Vadaveda Store" is not among them.
std::vector<std::string> ProfileCommands(const ProfileData& profile, const char* set0Name, const char* set1Name);
