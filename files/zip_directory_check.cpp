#include "files/zip_directory_check.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "files/file_names.h"
#include "files/memory_archive.h"

namespace {

constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kLocatorBytes = 20;
// The zip reader looks for its end records this far back from the archive's end.
constexpr std::uint64_t kReaderLooksBack = 0xFFFF;
// A size or offset of this value sends the zip reader to the entry's 64-bit extra field.
constexpr std::uint32_t kMarks64Bit = 0xFFFFFFFF;
constexpr std::uint32_t kFolderAttribute = 0x10;

const unsigned char kEndSignature[4] = {'P', 'K', 5, 6};
const unsigned char kCentralSignature[4] = {'P', 'K', 1, 2};
const unsigned char kLocalSignature[4] = {'P', 'K', 3, 4};
const unsigned char kLocatorSignature[4] = {'P', 'K', 6, 7};
const unsigned char kEnd64Signature[4] = {'P', 'K', 6, 6};

bool ReadAt(const MemoryArchive& archive, std::uint64_t at, void* to, std::size_t n) {
    return archive.Read(at, to, n) == n;
}

bool Signed(const unsigned char* at, const unsigned char (&signature)[4]) {
    return std::memcmp(at, signature, sizeof signature) == 0;
}

std::uint32_t Field16(const unsigned char* at) { return static_cast<std::uint32_t>(at[0] | at[1] << 8); }

std::uint32_t Field32(const unsigned char* at) {
    return Field16(at) | static_cast<std::uint32_t>(Field16(at + 2)) << 16;
}

std::uint64_t Field64(const unsigned char* at) {
    return Field32(at) | static_cast<std::uint64_t>(Field32(at + 4)) << 32;
}

// What a central header says of its entry.
struct Entry {
    std::uint64_t localAt;
    std::uint32_t compressed;
    const char* name;
    std::size_t nameBytes;
};

// The entry's local header starts no earlier than `from` and, with its name, its extra
// field and the entry's data behind it, ends no later than the directory at
// `directoryAt`; it carries the entry's name and no size marked for the 64-bit
// extension. `end` gets where the data ends.
bool LocalPartFits(const MemoryArchive& archive, const Entry& entry, std::uint64_t from, std::uint64_t directoryAt,
                   std::uint64_t& end) {
    unsigned char local[kLocalHeaderBytes];
    char name[kMaxArchiveNameLength];
    if (entry.localAt < from || entry.localAt > directoryAt || directoryAt - entry.localAt < kLocalHeaderBytes ||
        !ReadAt(archive, entry.localAt, local, sizeof local) || !Signed(local, kLocalSignature) ||
        Field16(local + 26) != entry.nameBytes || Field32(local + 18) == kMarks64Bit ||
        Field32(local + 22) == kMarks64Bit)
        return false;
    end = entry.localAt + kLocalHeaderBytes + entry.nameBytes + Field16(local + 28) + entry.compressed;
    return end <= directoryAt && ReadAt(archive, entry.localAt + kLocalHeaderBytes, name, entry.nameBytes) &&
           std::memcmp(name, entry.name, entry.nameBytes) == 0;
}

// A file entry's name as the zip reader gives it, every "/" read as "\".
std::string_view ReaderName(char* name, std::size_t n) {
    std::replace(name, name + n, '/', '\\');
    return std::string_view(name, n);
}

// Whether a 64-bit end record could take the place of the directory checked: the zip
// reader follows a 64-bit locator found anywhere in its look back that names disk 0
// of 1 and an offset holding that record's signature.
bool HasLocatorTheReaderFollows(const MemoryArchive& archive) {
    const std::uint64_t size = archive.Size();
    unsigned char block[1024];
    for (std::uint64_t at = size > kReaderLooksBack ? size - kReaderLooksBack : 0; at + kLocatorBytes <= size;) {
        const std::size_t got = archive.Read(at, block, sizeof block);
        for (std::size_t i = 0; i + sizeof kLocatorSignature <= got; ++i) {
            unsigned char locator[kLocatorBytes];
            unsigned char record[sizeof kEnd64Signature];
            if (block[i] == kLocatorSignature[0] && ReadAt(archive, at + i, locator, sizeof locator) &&
                Signed(locator, kLocatorSignature) && Field32(locator + 4) == 0 && Field32(locator + 16) == 1 &&
                ReadAt(archive, Field64(locator + 8), record, sizeof record) && Signed(record, kEnd64Signature))
                return true;
        }
        // The last bytes of this block start the next, so no signature falls between.
        at += got - (sizeof kLocatorSignature - 1);
    }
    return false;
}

}  // namespace

bool BeginsAsZipArchive(const unsigned char* bytes, std::size_t n) {
    return n >= sizeof kLocalSignature && (Signed(bytes, kLocalSignature) || Signed(bytes, kEndSignature));
}

bool CheckZipDirectory(const MemoryArchive& archive, ZipDirectory& directory) {
    directory = ZipDirectory{};
    const std::uint64_t size = archive.Size();
    unsigned char start[sizeof kLocalSignature];
    unsigned char end[kEndRecordBytes];
    if (size < kEndRecordBytes || !ReadAt(archive, 0, start, sizeof start) ||
        !ReadAt(archive, size - kEndRecordBytes, end, sizeof end))
        return false;
    const std::uint64_t endAt = size - kEndRecordBytes;
    const std::uint32_t count = Field16(end + 10);
    const std::uint64_t directoryAt = Field32(end + 16);
    if (!BeginsAsZipArchive(start, sizeof start) || !Signed(end, kEndSignature) || Field16(end + 4) != 0 ||
        Field16(end + 6) != 0 || Field16(end + 8) != count || Field16(end + 20) != 0 ||
        directoryAt + Field32(end + 12) != endAt)
        return false;
    // File names as the zip reader gives them: no more bytes than the directory holds.
    std::unordered_set<std::string> fileNames;
    fileNames.reserve(count);
    std::uint32_t walked = 0;
    std::uint64_t usedTo = 0;  // where the previous entry's data ends
    for (std::uint64_t at = directoryAt; at < endAt; ++walked) {
        unsigned char central[kCentralHeaderBytes];
        if (walked == count || endAt - at < kCentralHeaderBytes || !ReadAt(archive, at, central, sizeof central) ||
            !Signed(central, kCentralSignature))
            return false;
        char name[kMaxArchiveNameLength];
        const std::size_t nameBytes = Field16(central + 28);
        const std::uint64_t headerBytes = kCentralHeaderBytes + nameBytes + Field16(central + 30) + Field16(central + 32);
        const Entry entry{Field32(central + 42), Field32(central + 20), name, nameBytes};
        const std::uint32_t uncompressed = Field32(central + 24);
        const bool folder = (Field32(central + 38) & kFolderAttribute) != 0;
        if (endAt - at < headerBytes || nameBytes > kMaxArchiveNameLength || entry.compressed == kMarks64Bit ||
            uncompressed == kMarks64Bit || entry.localAt == kMarks64Bit || (folder && uncompressed != 0) ||
            !ReadAt(archive, at + kCentralHeaderBytes, name, nameBytes) ||
            !LocalPartFits(archive, entry, usedTo, directoryAt, usedTo))
            return false;
        if (!folder && !fileNames.insert(std::string(ReaderName(name, nameBytes))).second) return false;
        at += headerBytes;
    }
    if (walked != count || HasLocatorTheReaderFollows(archive)) return false;
    directory.entries = count;
    directory.files = static_cast<std::uint32_t>(fileNames.size());
    return true;
}
