// Reads the entries of a zip archive back, into local files or piece by piece, for
// the restore. After OpenZip it must be positioned with GotoFirstFile; GetFileInfo,
// VerifyCurrentFile, the reads of the current file and UnzipFile act on the current
// entry and do not move it. Failures are plain false results: the caller words them.
#pragma once

#include <cstdint>
#include <string>

#include "files/local_fs.h"

class MemoryArchive;

struct ZipEntryInfo {
    std::string name;  // whole as stored, every "/" turned into "\"
    std::string comment;
    std::uint32_t versionMadeBy = 0;
    std::uint32_t versionNeeded = 0;
    std::uint32_t flags = 0;
    std::uint32_t compressionMethod = 0;
    std::uint32_t dosDateTime = 0;  // date in the high 16 bits, time in the low 16
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    bool isFolder = false;  // the directory bit 0x10 of the external attributes
};

class CUnzipper {
public:
    CUnzipper() = default;
    virtual ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    bool OpenZip(const LocalPath& zipPath);
    // Reads the archive held in `archive`, which must stay alive and unchanged until
    // CloseZip.
    bool OpenZipInMemory(MemoryArchive& archive);
    bool CloseZip();
    bool IsOpen() const { return unzip_ != nullptr; }
    // Entries in the archive, folder entries included; 0 when none is open.
    int GetFileCount();
    bool GotoFirstFile();
    bool GotoNextFile();
    bool GetFileInfo(ZipEntryInfo& info);
    // Reads the current entry to its end: true when it inflates whole, to the size and
    // CRC-32 its header gives. Writes nothing.
    bool VerifyCurrentFile();
    // The current entry's bytes a piece at a time: OpenCurrentFile, then
    // ReadCurrentFile until the entry ends, then CloseCurrentFile, which is true only
    // when the whole entry was read and matched its size and CRC-32 as
    // VerifyCurrentFile checks them.
    bool OpenCurrentFile();
    // Up to `n` bytes into `to`: the count, fewer than `n` only at the entry's end, or
    // -1 for damaged data or an entry that is not open.
    long long ReadCurrentFile(char* to, std::size_t n);
    bool CloseCurrentFile();
    // Writes the current entry to `destination` (a folder entry creates the folder
    // part of `destination` only) and gives it the entry's time stamp.
    bool UnzipFile(const LocalPath& destination);

private:
    void* unzip_ = nullptr;  // minizip's unzFile
    // The entry open for ReadCurrentFile: its size as the archive gives it and what
    // has been read of it.
    bool reading_ = false;
    std::uint64_t readSize_ = 0;
    std::uint64_t readSoFar_ = 0;
};

// The driver's one reader, used only by Restore under the port lock (api/globals.cpp).
extern CUnzipper theUnzipper;
