// Damage to a zip archive's directory that its CRCs do not cover, and forgeries whose
// directory agrees with itself, done to the plain bytes of an archive as the backup
// writes it (no comment, its end record as its last 22 bytes): the restore must refuse
// each. Shared by the native test of the check and the Windows test of the restore.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zipdamage {

// Where the end record's fields lie, from the record's start.
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kDiskEntries = 8;
constexpr std::size_t kAllEntries = 10;
constexpr std::size_t kDirectoryBytes = 12;
constexpr std::size_t kDirectoryOffset = 16;
constexpr std::size_t kCommentBytes = 20;

// Where a central header's and a local header's fields lie, from the header's start.
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kCentralCrc = 16;
constexpr std::size_t kCentralCompressed = 20;
constexpr std::size_t kCentralUncompressed = 24;
constexpr std::size_t kCentralNameBytes = 28;
constexpr std::size_t kCentralExtraBytes = 30;
constexpr std::size_t kCentralCommentBytes = 32;
constexpr std::size_t kCentralAttributes = 38;
constexpr std::size_t kCentralLocalHeader = 42;
constexpr std::size_t kLocalCrc = 14;
constexpr std::size_t kLocalCompressed = 18;
constexpr std::size_t kLocalUncompressed = 22;

// The little-endian field of `width` bytes at `at`.
inline unsigned long long Field(const std::string& bytes, std::size_t at, std::size_t width) {
    unsigned long long value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

inline void SetField(std::string& bytes, std::size_t at, std::size_t width, unsigned long long value) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Adds `delta` to the little-endian field of `width` bytes at `at`.
inline void AddToField(std::string& bytes, std::size_t at, std::size_t width, long long delta) {
    SetField(bytes, at, width, Field(bytes, at, width) + static_cast<unsigned long long>(delta));
}

inline void AddToEndRecord(std::string& bytes, std::size_t field, std::size_t width, long long delta) {
    AddToField(bytes, bytes.size() - kEndRecordBytes + field, width, delta);
}

inline std::size_t CentralHeaderBytes(const std::string& bytes, std::size_t at) {
    return kCentralHeaderBytes + Field(bytes, at + kCentralNameBytes, 2) + Field(bytes, at + kCentralExtraBytes, 2) +
           Field(bytes, at + kCentralCommentBytes, 2);
}

// Entry `i` (from 0, in the directory's order): where its central header and its
// local header start.
struct EntryHeaders {
    std::size_t central;
    std::size_t local;
};

inline EntryHeaders EntryAt(const std::string& bytes, std::size_t i) {
    std::size_t at = static_cast<std::size_t>(Field(bytes, bytes.size() - kEndRecordBytes + kDirectoryOffset, 4));
    for (; i > 0; --i) at += CentralHeaderBytes(bytes, at);
    return {at, static_cast<std::size_t>(Field(bytes, at + kCentralLocalHeader, 4))};
}

// Entry `to`'s central header becomes a copy of entry `from`'s, of the same length.
inline void CopyCentralHeader(std::string& bytes, std::size_t from, std::size_t to) {
    const std::size_t source = EntryAt(bytes, from).central;
    const std::size_t target = EntryAt(bytes, to).central;
    const std::size_t n = CentralHeaderBytes(bytes, source);
    bytes.replace(target, n, bytes.substr(source, n));
}

// Every copy of `from` becomes `to`, of the same length.
inline void ReplaceAll(std::string& bytes, const std::string& from, const std::string& to) {
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
}

// Entry `i`'s uncompressed size moved into a 64-bit extra field of its central
// header, 4 GiB more than it is, and both headers' 32-bit fields marked 0xFFFFFFFF;
// its CRC one bit off in both headers.
inline void SixtyFourBitSize(std::string& bytes, std::size_t i) {
    const EntryHeaders entry = EntryAt(bytes, i);
    std::string extra("\1\0\10\0" "........", 12);
    SetField(extra, 4, 8, Field(bytes, entry.central + kCentralUncompressed, 4) + (1ull << 32));
    for (std::size_t at : {entry.central + kCentralUncompressed, entry.local + kLocalUncompressed})
        SetField(bytes, at, 4, 0xFFFFFFFF);
    for (std::size_t at : {entry.central + kCentralCrc, entry.local + kLocalCrc}) bytes[at] ^= 0x01;
    bytes.insert(entry.central + kCentralHeaderBytes + Field(bytes, entry.central + kCentralNameBytes, 2), extra);
    AddToField(bytes, entry.central + kCentralExtraBytes, 2, static_cast<long long>(extra.size()));
    AddToEndRecord(bytes, kDirectoryBytes, 4, static_cast<long long>(extra.size()));
}

// Entry `i`'s data one byte longer in both headers than the deflated stream it holds.
inline void OneByteMoreData(std::string& bytes, std::size_t i) {
    const EntryHeaders entry = EntryAt(bytes, i);
    AddToField(bytes, entry.central + kCentralCompressed, 4, 1);
    AddToField(bytes, entry.local + kLocalCompressed, 4, 1);
}

// A file entry made a folder entry: the directory attribute in its central header.
inline void MarkFolder(std::string& bytes, std::size_t i) {
    SetField(bytes, EntryAt(bytes, i).central + kCentralAttributes, 4, 0x10);
}

// An archive that no backup writes, though its directory agrees with itself: the
// files as they are handed to the zipper (name and data; a name with a backslash
// gives a folder entry and the file's entry), then `apply`, when there is one, to the
// archive's plain bytes.
using Files = std::vector<std::pair<std::string, std::string>>;

struct Forgery {
    const char* what;
    Files files;
    std::function<void(std::string&)> apply;
};

// Files of a folder the instrument has: only the forgery stands in a restore's way.
inline Files TwoFiles() { return {{"NOTES\\A", "the first file"}, {"NOTES\\B", "the second file"}}; }

// Each refused by the restore's check of the directory, one or more for each of its
// guards: the entries of TwoFiles are NOTES, NOTES\A, NOTES and NOTES\B.
inline std::vector<Forgery> DirectoryForgeries() {
    return {
        {"two file entries of one name", TwoFiles(),
         [](std::string& b) { ReplaceAll(b, "NOTES\\B", "NOTES\\A"); }},
        {"two file entries of one name, one with a slash", TwoFiles(),
         [](std::string& b) { ReplaceAll(b, "NOTES\\B", "NOTES/A"); }},
        {"a second file entry on the first one's local header", TwoFiles(),
         [](std::string& b) { CopyCentralHeader(b, 1, 3); }},
        {"a second folder entry on the first one's local header", TwoFiles(),
         [](std::string& b) { CopyCentralHeader(b, 0, 2); }},
        {"data that runs into the next local header", TwoFiles(), [](std::string& b) { OneByteMoreData(b, 1); }},
        {"data that runs into the directory", TwoFiles(), [](std::string& b) { OneByteMoreData(b, 3); }},
        {"a 64-bit size, the CRC one bit off", TwoFiles(), [](std::string& b) { SixtyFourBitSize(b, 3); }},
        {"a folder entry that carries data", {{"NOTES\\A", "a"}, {"STANDARDS", "standard"}},
         [](std::string& b) { MarkFolder(b, 2); }},
        {"a name longer than two names and a backslash",
         {{"NOTES\\A", "a"}, {"NOTES\\" + std::string(506, 'n'), "long"}}, nullptr},
    };
}

// Refused by the restore though its directory passes the check.
inline Forgery FileInUnknownFolder() {
    return {"a file in a folder the instrument lacks", {{"NOTES\\A", "a"}, {"SETTINGS\\B", "b"}},
            [](std::string& b) { ReplaceAll(b, "NOTES", "QQTES"); }};
}

inline Forgery FolderEntryAlone() {
    return {"a folder entry alone", {{"NOTES", ""}}, [](std::string& b) { MarkFolder(b, 0); }};
}

inline Forgery NulInName() {
    return {"a NUL byte in a name", {{"NOTES\\u00x.txt", "u"}, {"NOTES\\B", "b"}},
            [](std::string& b) { ReplaceAll(b, "u00x.txt", std::string("u00\0.txt", 8)); }};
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
