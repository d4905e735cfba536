// Damage to a zip archive's directory that its CRCs do not cover, done to the plain
// bytes of an archive as the backup writes it (no comment, its end record as its
// last 22 bytes): the restore's check must refuse each. Shared by the native test of
// the check and the Windows test of the restore.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zipdamage {

// Where the end record's fields lie, from the record's start.
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kDiskEntries = 8;
constexpr std::size_t kAllEntries = 10;
constexpr std::size_t kDirectoryBytes = 12;
constexpr std::size_t kDirectoryOffset = 16;
constexpr std::size_t kCommentBytes = 20;

// Adds `delta` to the little-endian field of `width` bytes at `at`.
inline void AddToField(std::string& bytes, std::size_t at, std::size_t width, long long delta) {
    unsigned long long value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    value += static_cast<unsigned long long>(delta);
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

inline void AddToEndRecord(std::string& bytes, std::size_t field, std::size_t width, long long delta) {
    AddToField(bytes, bytes.size() - kEndRecordBytes + field, width, delta);
}

struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
};

// For an archive of at least two entries, one of them named `name` (a folder, a
// backslash and a file name whose first letter has bit 0x02 clear, as "u"), whose
// data holds no copy of that name: its local header's copy comes first in the
// archive and its central copy last.
inline std::vector<Damage> DirectoryDamages(const std::string& name) {
    // The first letter of the file name, "u" becoming "w".
    const std::size_t letter = name.find('\\') + 1;
    return {
        {"a name's bit in the central directory", [=](std::string& b) { b[b.rfind(name) + letter] ^= 0x02; }},
        {"a name's bit in the local header", [=](std::string& b) { b[b.find(name) + letter] ^= 0x02; }},
        {"entry counts two short",
         [](std::string& b) {
             AddToEndRecord(b, kDiskEntries, 2, -2);
             AddToEndRecord(b, kAllEntries, 2, -2);
         }},
        {"entry counts two long",
         [](std::string& b) {
             AddToEndRecord(b, kDiskEntries, 2, 2);
             AddToEndRecord(b, kAllEntries, 2, 2);
         }},
        {"the count of the disk's entries alone one short", [](std::string& b) { AddToEndRecord(b, kDiskEntries, 2, -1); }},
        {"the count of all entries alone one short", [](std::string& b) { AddToEndRecord(b, kAllEntries, 2, -1); }},
        {"directory size one short", [](std::string& b) { AddToEndRecord(b, kDirectoryBytes, 4, -1); }},
        {"directory size one long", [](std::string& b) { AddToEndRecord(b, kDirectoryBytes, 4, 1); }},
    };
}

}  // namespace zipdamage
