#include "files/zip_directory_check.h"

#include <cstddef>
#include <cstring>

#include "files/memory_archive.h"

namespace {

constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kLocatorBytes = 20;
// The zip reader looks for its end records this far back from the archive's end.
constexpr std::uint64_t kReaderLooksBack = 0xFFFF;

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

// The `n` bytes at `a` and at `b` are the same, compared a piece at a time so that a
// name of any length needs no memory of its own.
bool SameBytes(const MemoryArchive& archive, std::uint64_t a, std::uint64_t b, std::size_t n) {
    unsigned char pieceA[256];
    unsigned char pieceB[256];
    for (std::size_t done = 0; done < n;) {
        const std::size_t piece = n - done < sizeof pieceA ? n - done : sizeof pieceA;
        if (!ReadAt(archive, a + done, pieceA, piece) || !ReadAt(archive, b + done, pieceB, piece) ||
            std::memcmp(pieceA, pieceB, piece) != 0)
            return false;
        done += piece;
    }
    return true;
}

// The local header at `localAt` lies wholly before the directory and carries the name
// of `nameBytes` bytes that the central header holds at `nameAt`.
bool LocalHeaderAgrees(const MemoryArchive& archive, std::uint64_t localAt, std::uint64_t nameAt,
                       std::size_t nameBytes, std::uint64_t directoryAt) {
    unsigned char local[kLocalHeaderBytes];
    return localAt <= directoryAt && directoryAt - localAt >= kLocalHeaderBytes + nameBytes &&
           ReadAt(archive, localAt, local, sizeof local) && Signed(local, kLocalSignature) &&
           Field16(local + 26) == nameBytes && SameBytes(archive, localAt + kLocalHeaderBytes, nameAt, nameBytes);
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

bool CheckZipDirectory(const MemoryArchive& archive, std::uint32_t& entries) {
    entries = 0;
    const std::uint64_t size = archive.Size();
    unsigned char start[2];
    unsigned char end[kEndRecordBytes];
    if (size < kEndRecordBytes || !ReadAt(archive, 0, start, sizeof start) ||
        !ReadAt(archive, size - kEndRecordBytes, end, sizeof end))
        return false;
    const std::uint64_t endAt = size - kEndRecordBytes;
    const std::uint32_t count = Field16(end + 10);
    const std::uint64_t directoryAt = Field32(end + 16);
    if (start[0] != 'P' || start[1] != 'K' || !Signed(end, kEndSignature) || Field16(end + 4) != 0 ||
        Field16(end + 6) != 0 || Field16(end + 8) != count || Field16(end + 20) != 0 ||
        directoryAt + Field32(end + 12) != endAt)
        return false;
    std::uint32_t walked = 0;
    for (std::uint64_t at = directoryAt; at < endAt; ++walked) {
        unsigned char central[kCentralHeaderBytes];
        if (endAt - at < kCentralHeaderBytes || !ReadAt(archive, at, central, sizeof central) ||
            !Signed(central, kCentralSignature))
            return false;
        const std::size_t nameBytes = Field16(central + 28);
        const std::uint64_t headerBytes = kCentralHeaderBytes + nameBytes + Field16(central + 30) + Field16(central + 32);
        if (endAt - at < headerBytes ||
            !LocalHeaderAgrees(archive, Field32(central + 42), at + kCentralHeaderBytes, nameBytes, directoryAt))
            return false;
        at += headerBytes;
    }
    if (walked != count || HasLocatorTheReaderFollows(archive)) return false;
    entries = count;
    return true;
}
