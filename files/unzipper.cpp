#include "files/unzipper.h"

#include <algorithm>
#include <system_error>

#include "files/memory_archive.h"
#include "files/zip_file_io.h"
#include "files/zip_memory_io.h"
#include <minizip/unzip.h>

namespace {

constexpr std::size_t kCommentBuffer = 255;
constexpr std::uint32_t kFolderAttribute = 0x10;
constexpr unsigned kBlock = 2048;

// Reads the open current entry to its end, handing each block to `sink`; true when
// the entry inflated whole and its CRC-32 matched (minizip checks it at the close).
template <class Sink>
bool ReadCurrentEntry(unzFile unzip, Sink&& sink) {
    if (unzOpenCurrentFile(unzip) != UNZ_OK) return false;
    char block[kBlock];
    bool ok = true;
    for (;;) {
        int got = unzReadCurrentFile(unzip, block, kBlock);
        if (got == 0) break;
        // A negative count is a read or inflate error, and a sink returning false, as on a failed
        // write, ends the loop the same way.
        if (got < 0 || !sink(block, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    // Closed after a failure too, so the entry does not stay open. The CRC result is known only
    // here, after the last block, so a full read alone is not yet success.
    if (unzCloseCurrentFile(unzip) != UNZ_OK) ok = false;
    return ok;
}

}  // namespace

CUnzipper::~CUnzipper() { CloseZip(); }

bool CUnzipper::OpenZip(const LocalPath& zipPath) {
    CloseZip();
    if (zipPath.empty()) return false;
    std::error_code ec;
    LocalPath full = std::filesystem::absolute(zipPath, ec);
    if (ec) return false;
    zlib_filefunc64_def functions = LocalZipFileFunctions();
    // The path object itself is handed over, not its text, so the open function in the table has
    // to read the pointer as a LocalPath.
    unzip_ = unzOpen2_64(&full, &functions);
    return unzip_ != nullptr;
}

bool CUnzipper::OpenZipInMemory(MemoryArchive& archive) {
    CloseZip();
    zlib_filefunc64_def functions = MemoryZipFileFunctions();
    unzip_ = unzOpen2_64(&archive, &functions);
    return unzip_ != nullptr;
}

bool CUnzipper::CloseZip() {
    if (!unzip_) return false;
    unzFile unzip = static_cast<unzFile>(unzip_);
    unzip_ = nullptr;
    reading_ = false;
    unzCloseCurrentFile(unzip);
    return unzClose(unzip) == UNZ_OK;
}

int CUnzipper::GetFileCount() {
    if (!unzip_) return 0;
    unz_global_info64 info;
    if (unzGetGlobalInfo64(static_cast<unzFile>(unzip_), &info) != UNZ_OK) return 0;
    // The archive's count is 64 bits wide; it is held at the largest int rather than turning
    // negative.
    return info.number_entry > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(info.number_entry);
}

bool CUnzipper::GotoFirstFile() { return unzip_ && unzGoToFirstFile(static_cast<unzFile>(unzip_)) == UNZ_OK; }

bool CUnzipper::GotoNextFile() { return unzip_ && unzGoToNextFile(static_cast<unzFile>(unzip_)) == UNZ_OK; }

bool CUnzipper::GetFileInfo(ZipEntryInfo& info) {
    info = ZipEntryInfo{};
    if (!unzip_) return false;
    unzFile unzip = static_cast<unzFile>(unzip_);
    unz_file_info raw;
    // The name whole, its length asked first, NUL bytes included: the caller judges the
    // name the archive holds, not a shortened one.
    if (unzGetCurrentFileInfo(unzip, &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    info.name.assign(raw.size_filename, '\0');
    char comment[kCommentBuffer + 1] = {};
    if (unzGetCurrentFileInfo(unzip, &raw, info.name.data(), static_cast<uLong>(info.name.size()), nullptr, 0, comment,
                              kCommentBuffer) != UNZ_OK)
        return false;
    std::replace(info.name.begin(), info.name.end(), '/', '\\');
    info.comment = comment;
    info.versionMadeBy = static_cast<std::uint32_t>(raw.version);
    info.versionNeeded = static_cast<std::uint32_t>(raw.version_needed);
    info.flags = static_cast<std::uint32_t>(raw.flag);
    info.compressionMethod = static_cast<std::uint32_t>(raw.compression_method);
    info.dosDateTime = static_cast<std::uint32_t>(raw.dosDate);
    info.crc32 = static_cast<std::uint32_t>(raw.crc);
    info.compressedSize = static_cast<std::uint32_t>(raw.compressed_size);
    info.uncompressedSize = static_cast<std::uint32_t>(raw.uncompressed_size);
    info.internalAttributes = static_cast<std::uint32_t>(raw.internal_fa);
    info.externalAttributes = static_cast<std::uint32_t>(raw.external_fa);
    info.isFolder = (info.externalAttributes & kFolderAttribute) != 0;
    return true;
}

bool CUnzipper::VerifyCurrentFile() {
    ZipEntryInfo info;
    if (!GetFileInfo(info)) return false;
    std::uint64_t total = 0;
    bool ok = ReadCurrentEntry(static_cast<unzFile>(unzip_), [&total](const char*, std::size_t n) {
        total += n;
        return true;
    });
    // The CRC covers the content; this also holds the number of bytes read against the size in the
    // entry's header.
    return ok && total == info.uncompressedSize;
}

bool CUnzipper::OpenCurrentFile() {
    if (reading_) CloseCurrentFile();
    ZipEntryInfo info;
    if (!GetFileInfo(info) || unzOpenCurrentFile(static_cast<unzFile>(unzip_)) != UNZ_OK) return false;
    reading_ = true;
    readSize_ = info.uncompressedSize;
    readSoFar_ = 0;
    return true;
}

long long CUnzipper::ReadCurrentFile(char* to, std::size_t n) {
    if (!reading_) return -1;
    std::size_t done = 0;
    while (done < n) {
        const std::size_t most = n - done < kBlock ? n - done : kBlock;
        const int got = unzReadCurrentFile(static_cast<unzFile>(unzip_), to + done, static_cast<unsigned>(most));
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    readSoFar_ += done;
    return static_cast<long long>(done);
}

bool CUnzipper::CloseCurrentFile() {
    if (!reading_) return false;
    reading_ = false;
    // minizip checks the CRC only of an entry read to its end.
    char probe;
    const bool atEnd = unzReadCurrentFile(static_cast<unzFile>(unzip_), &probe, 1) == 0;
    const bool closed = unzCloseCurrentFile(static_cast<unzFile>(unzip_)) == UNZ_OK;
    return atEnd && closed && readSoFar_ == readSize_;
}

bool CUnzipper::UnzipFile(const LocalPath& destination) {
    if (!unzip_ || destination.empty()) return false;
    ZipEntryInfo info;
    if (!GetFileInfo(info)) return false;
    // Folders are made up to the last separator, so the entry's own folder is created only when
    // destination ends in one.
    if (info.isFolder) return CreateParentFolders(destination);
    if (!CreateParentFolders(destination)) return false;
    std::FILE* file = OpenLocalFile(destination, "wb", ShareMode::None);
    if (!file) return false;
    bool ok = ReadCurrentEntry(static_cast<unzFile>(unzip_), [file](const char* data, std::size_t n) {
        return std::fwrite(data, 1, n, file) == n;
    });
    // Buffered data may fail to reach the disk only at the close, so its result decides too. After
    // a failure the partial file remains.
    if (std::fclose(file) != 0) ok = false;
    // Set after the close, since later writes would change the time again and the Windows form
    // needs the file to itself.
    if (ok) SetFileTimeFromDos(destination, info.dosDateTime);
    return ok;
}
