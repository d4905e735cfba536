// Writes a zip archive from local files or from bytes handed over piece by piece, for
// the backup. One archive open at a time; it is complete (central directory written)
// only after CloseZip. Failures are plain false results: the caller words them.
//
// Archives stay within the zip format without its 64-bit extensions: no entry of
// 4 GB or more, no archive in memory that passes 4 GB, no more than 65,535 entries
// (PassedZipLimits tells).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/local_fs.h"

class MemoryArchive;

class CZipper {
public:
    // What the zip format holds without its 64-bit extensions: bytes in an entry or an
    // archive (a size or offset of 0xFFFFFFFF is the mark of those extensions), and
    // entries in an archive.
    static constexpr std::uint64_t kMaxBytes = 0xFFFFFFFEu;
    static constexpr int kMaxEntries = 0xFFFF;

    CZipper() = default;
    virtual ~CZipper();
    CZipper(const CZipper&) = delete;
    CZipper& operator=(const CZipper&) = delete;

    // Closes any open archive, then creates `zipPath` (or, with `append` and an
    // existing file, writes the archive behind that file's bytes).
    bool OpenZip(const LocalPath& zipPath, bool append);
    // Closes any open archive, then writes a new one into `archive` (emptied first),
    // which must stay alive until CloseZip.
    bool OpenZipInMemory(MemoryArchive& archive);
    // Adds one file as entry `name` (backslash separators, leading ones dropped; a
    // colon is refused), preceded by a folder entry for the name's folder part. False
    // when the source cannot be opened or read whole, an entry write fails, or the
    // archive has no room for both entries (then neither is written); the archive
    // stays open for further entries.
    bool AddFileToZip(const LocalPath& source, const std::string& name);

    // The same entry from bytes in memory, in three steps: OpenEntry writes the folder
    // entry and opens the file's entry with the time stamp and attributes that a file
    // holding the bytes would carry, WriteEntry deflates each piece as it comes, and
    // CloseEntry completes the entry. One entry is open at a time; CloseZip completes
    // an entry left open.
    bool OpenEntry(const std::string& name, const LocalTime& time, std::uint32_t attributes);
    bool WriteEntry(const char* data, std::size_t n);
    bool CloseEntry();

    // True when the close succeeded or nothing was open; false also when a write was
    // refused at the limits, as the archive then lacks what was refused.
    bool CloseZip();
    bool IsOpen() const { return zip_ != nullptr; }
    // True once a write was refused because the entry or the archive in memory would
    // have passed 4 GB, or an entry because the archive holds kMaxEntries; stays so
    // after the close, until the next open.
    bool PassedZipLimits() const;
    // True once an entry was refused because the archive holds kMaxEntries.
    bool PassedEntryLimit() const { return passedEntryLimit_; }

private:
    bool StartEntry(const std::string& storedName, const LocalTime& time, std::uint32_t attributes);
    // The folder entry for the name's folder part; false, with nothing written, when
    // the archive has no room for it and the file's entry after it.
    bool StartFolderEntry(const std::string& storedName, const LocalTime& time);
    void Reset();

    void* zip_ = nullptr;                // minizip's zipFile
    MemoryArchive* memory_ = nullptr;    // the archive written into, when in memory
    bool entryOpen_ = false;
    std::uint64_t entryBytes_ = 0;       // of the open entry, before deflating
    int entries_ = 0;                    // written since the open, folder entries too
    bool passedLimits_ = false;
    bool passedEntryLimit_ = false;
};

// The driver's one writer, used only by Backup under the port lock (api/globals.cpp).
extern CZipper theZipper;
