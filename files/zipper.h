// Writes a zip archive from local files, for the backup. One archive open at a time;
// it is complete (central directory written) only after CloseZip. Failures are plain
// false results: the caller words them.
#pragma once

#include <cstdint>
#include <string>

#include "files/local_fs.h"

class CZipper {
public:
    CZipper() = default;
    virtual ~CZipper();
    CZipper(const CZipper&) = delete;
    CZipper& operator=(const CZipper&) = delete;

    // Closes any open archive, then creates `zipPath` (or, with `append` and an
    // existing file, writes the archive behind that file's bytes).
    bool OpenZip(const LocalPath& zipPath, bool append);
    // Closes any open archive, then writes a new one into `archive` (emptied first),
    // which must stay alive until CloseZip; the archive is complete after CloseZip.
    bool OpenZipInMemory(std::string& archive);
    // Adds one file as entry `name` (backslash separators, leading ones dropped; a
    // colon is refused), preceded by a folder entry for the name's folder part. False
    // when the source cannot be opened or read whole, or an entry write fails; the
    // archive stays open for further entries.
    bool AddFileToZip(const LocalPath& source, const std::string& name);
    // The same for bytes in memory, with the time stamp and attributes that the entry
    // of a file holding them would carry.
    bool AddDataToZip(const std::string& data, const std::string& name, const LocalTime& time,
                      std::uint32_t attributes);
    // True when the close succeeded or nothing was open.
    bool CloseZip();
    bool IsOpen() const { return zip_ != nullptr; }

private:
    void* zip_ = nullptr;  // minizip's zipFile
};

// The driver's one writer, used only by Backup under the port lock (api/globals.cpp).
extern CZipper theZipper;
