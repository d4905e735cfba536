/*
 * Reads a binary profile and writes it out again as the text commands that load it into the
 * instrument. Parsing follows two stored lengths to find the creation date and the tables,
 * checking each length before anything behind it is read. The command builder then formats the
 * version, the date and one line per table and set. The caller must parse successfully before
 * building commands, and sends them in the order given.
 */
#include "interpreter/profile_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/civil_date.h"
#include "base/decimal_number.h"

namespace {

constexpr std::size_t kFirstLengthAt = 16;
constexpr std::size_t kRecordTableBytes = 40 * 16;  // 40 records of four floats
constexpr std::size_t kBandwidthBytes = 40 * 4;
constexpr std::size_t kTablesBytes = 2 * kRecordTableBytes + 2 * kBandwidthBytes;
// Entries 0 to 3 of a 40-entry table are skipped, so kFirstEntry + kProfileValues must not exceed
// 40, or reads would leave the table.
constexpr int kFirstEntry = 4;
// Indexed like ProfileData's tables: the first four are the floats of a record in stored order,
// the fifth comes from the separate bandwidth block.
const char* const kTableNames[kProfileTableCount] = {"White", "Wavelength", "Linear", "Dark", "Bandwidth"};

// Little-endian reads; the caller has checked the offset.
std::uint32_t Read32(const unsigned char* p) {
    // Built from single bytes, so neither the host's byte order nor the alignment of p matters.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float ReadFloat(const unsigned char* p) {
    const std::uint32_t bits = Read32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ReadDouble(const unsigned char* p) {
    const std::uint64_t bits = static_cast<std::uint64_t>(Read32(p)) | static_cast<std::uint64_t>(Read32(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A stored length: a signed 32-bit count that must leave `need` more bytes after
// `from + 4 + length` within `size`.
bool ReadLength(const unsigned char* data, std::size_t size, std::size_t from, std::size_t need,
                std::size_t& length) {
    if (from + 4 > size) return false;
    const std::int32_t stored = static_cast<std::int32_t>(Read32(data + from));
    if (stored < 0) return false;
    length = static_cast<std::size_t>(stored);
    // The length is compared first; otherwise the subtraction after it could wrap below zero and
    // accept a length that runs past the data.
    return length <= size - from - 4 && need <= size - from - 4 - length;
}

}  // namespace

ProfileParse ParseProfile(const unsigned char* data, std::size_t size, ProfileData& profile) {
    if (size > kProfileMaxBytes) size = kProfileMaxBytes;
    if (!data || size < kProfileMinBytes) return ProfileParse::TooShort;
    std::size_t first = 0;
    // The 13 bytes needed are the 8-byte date, one byte that is not read and the 4-byte second
    // length, so createdAt + 9 is within the data.
    if (!ReadLength(data, size, kFirstLengthAt, 13, first)) return ProfileParse::BadLength;
    const std::size_t createdAt = kFirstLengthAt + 4 + first;
    std::size_t second = 0;
    if (!ReadLength(data, size, createdAt + 9, kTablesBytes, second)) return ProfileParse::BadLength;
    // With lengths 10 and 6, createdAt is 30, the second length sits at 39 and the tables start at
    // 49. The profile is written only from here on, so a refused file leaves it unchanged.
    const std::size_t tables = createdAt + 13 + second;

    profile.version = ReadFloat(data);
    profile.created = ReadDouble(data + createdAt);
    // Records come set 1 first, then set 0; bandwidths likewise.
    for (int set = 0; set < 2; ++set) {
        const std::size_t records = tables + (set == 1 ? 0 : kRecordTableBytes);
        const std::size_t bandwidths = tables + 2 * kRecordTableBytes + (set == 1 ? 0 : kBandwidthBytes);
        for (int i = 0; i < kProfileValues; ++i) {
            const std::size_t entry = static_cast<std::size_t>(kFirstEntry + i);
            for (int field = 0; field < 4; ++field)
                profile.tables[set][field][i] = ReadFloat(data + records + entry * 16 + field * 4);
            profile.tables[set][4][i] = ReadFloat(data + bandwidths + entry * 4);
        }
    }
    return ProfileParse::Ok;
}

bool OleDateFields(double date, int fields[6]) {
    // The range of dates the system's variant conversion accepts.
    if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0) return false;
    // Before the epoch the whole days count backwards while the fraction still runs
    // forwards from midnight: -1.25 is 29 December 1899, 06:00.
    double whole = std::trunc(date);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which the carry below turns
    // into midnight of day 2.
    long long seconds = std::llround(std::fabs(date - whole) * 86400.0);
    long long days = static_cast<long long>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;  // the next calendar day on either side of the epoch
    }
    int year = 0, month = 0, day = 0;
    CivilFromDays(days - 25569, year, month, day);  // 25569: days from 1899-12-30 to 1970-01-01
    // The carry can push the last accepted day, 31 December 9999, into year 10000, which the range
    // check above cannot catch.
    if (year > 9999) return false;
    // The order is month, day, two-digit year, hour, minute, second: 2.25 is 1 January 1900,
    // 06:00, and gives 1 1 0 6 0 0.
    fields[0] = month;
    fields[1] = day;
    fields[2] = year % 100;
    fields[3] = static_cast<int>(seconds / 3600);
    fields[4] = static_cast<int>(seconds / 60 % 60);
    fields[5] = static_cast<int>(seconds % 60);
    return true;
}

std::vector<std::string> ProfileCommands(const ProfileData& profile, const char* set0Name, const char* set1Name) {
    std::vector<std::string> commands;
    char text[128];
    commands.push_back("Vadaveda set version " + FormatFixed(profile.version, 2));

    // A date that cannot be converted is still sent, as six times -1, and does not stop the
    // upload.
    int fields[6] = {-1, -1, -1, -1, -1, -1};
    if (!OleDateFields(profile.created, fields)) {
        for (int& field : fields) field = -1;
    }
    snprintf(text, sizeof text, "Vadaveda set WhenCreated %02d %02d %02d %02d %02d %02d", fields[0], fields[1],
             fields[2], fields[3], fields[4], fields[5]);
    commands.push_back(text);

    const char* const names[2] = {set0Name, set1Name};
    for (int table = 0; table < kProfileTableCount; ++table) {
        // Both sets of one table go out before the next table, set 0 first, although the file
        // stores set 1 first.
        for (int set = 0; set < 2; ++set) {
            std::string command = "Vadaveda set ";
            command += names[set];
            command += ' ';
            command += kTableNames[table];
            for (float value : profile.tables[set][table]) command += " " + FormatFixed(value, 5);
            commands.push_back(command);
        }
    }
    return commands;
}
