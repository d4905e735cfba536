#include "files/zipper.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "files/memory_archive.h"
#include "files/zip_file_io.h"
#include "files/zip_memory_io.h"
#include <minizip/zip.h>

namespace {

constexpr std::uint32_t kFolderAttribute = 0x10;
constexpr std::size_t kBlock = 2048;
// minizip takes a 32-bit length per write.
constexpr std::size_t kMemoryPiece = std::size_t(1) << 30;

zip_fileinfo EntryInfo(const LocalTime& time, std::uint32_t attributes) {
    zip_fileinfo info = {};
    info.tmz_date.tm_sec = static_cast<uInt>(time.second);
    info.tmz_date.tm_min = static_cast<uInt>(time.minute);
    info.tmz_date.tm_hour = static_cast<uInt>(time.hour);
    info.tmz_date.tm_mday = static_cast<uInt>(time.day);
    info.tmz_date.tm_mon = static_cast<uInt>(time.month);
    info.tmz_date.tm_year = static_cast<uInt>(time.year);
    info.dosDate = 0;  // minizip derives it from the fields above
    info.internal_fa = 0;
    info.external_fa = attributes;
    return info;
}

int OpenRawEntry(zipFile zip, const std::string& name, const zip_fileinfo& info) {
    return zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                               Z_DEFAULT_COMPRESSION);
}

// The entry name as stored, leading backslashes dropped; false for a name with a colon.
bool StoredName(const std::string& given, std::string& name) {
    if (given.find(':') != std::string::npos) return false;
    name = given.substr(std::min(given.find_first_not_of('\\'), given.size()));
    return true;
}

}  // namespace

CZipper::~CZipper() { CloseZip(); }

void CZipper::Reset() {
    CloseZip();
    entries_ = 0;
    passedLimits_ = false;
    passedEntryLimit_ = false;
}

bool CZipper::OpenZip(const LocalPath& zipPath, bool append) {
    Reset();
    if (zipPath.empty()) return false;
    std::error_code ec;
    LocalPath full = std::filesystem::absolute(zipPath, ec);
    if (ec) return false;
    if (append && !std::filesystem::exists(full, ec)) append = false;
    zlib_filefunc64_def functions = LocalZipFileFunctions();
    zip_ = zipOpen2_64(&full, append ? APPEND_STATUS_CREATEAFTER : APPEND_STATUS_CREATE, nullptr, &functions);
    return zip_ != nullptr;
}

bool CZipper::OpenZipInMemory(MemoryArchive& archive) {
    Reset();
    zlib_filefunc64_def functions = MemoryZipFileFunctions();
    zip_ = zipOpen2_64(&archive, APPEND_STATUS_CREATE, nullptr, &functions);
    if (zip_) memory_ = &archive;
    return zip_ != nullptr;
}

bool CZipper::StartEntry(const std::string& storedName, const LocalTime& time, std::uint32_t attributes) {
    entryBytes_ = 0;
    if (entries_ >= kMaxEntries) {
        passedEntryLimit_ = true;
        return false;
    }
    entryOpen_ = OpenRawEntry(static_cast<zipFile>(zip_), storedName, EntryInfo(time, attributes)) == ZIP_OK;
    if (entryOpen_) ++entries_;
    return entryOpen_;
}

bool CZipper::StartFolderEntry(const std::string& storedName, const LocalTime& time) {
    const std::size_t cut = storedName.rfind('\\');
    if (cut == std::string::npos) return true;
    // A folder entry without the file's entry after it would restore nothing.
    if (entries_ > kMaxEntries - 2) {
        passedEntryLimit_ = true;
        return false;
    }
    // Its outcome does not matter: a reader makes the folder from the file entry too.
    zipFile zip = static_cast<zipFile>(zip_);
    if (OpenRawEntry(zip, storedName.substr(0, cut), EntryInfo(time, kFolderAttribute)) == ZIP_OK) {
        zipCloseFileInZip(zip);
        ++entries_;
    }
    return true;
}

bool CZipper::AddFileToZip(const LocalPath& source, const std::string& entryName) {
    std::string name;
    if (!zip_ || entryOpen_ || !StoredName(entryName, name)) return false;

    LocalTime time;
    GetFileWriteTime(source, time, true);
    if (!StartFolderEntry(name, time)) return false;

    const std::uint32_t attributes = GetLocalFileAttributes(source);
    std::FILE* file = OpenLocalFile(source, "rb", ShareMode::None);
    if (!file) return false;
    bool ok = StartEntry(name, time, attributes);
    if (ok) {
        // A read error fails the entry: a short entry would pass for the whole file.
        char block[kBlock];
        for (;;) {
            std::size_t got = std::fread(block, 1, sizeof block, file);
            if (got > 0 && !WriteEntry(block, got)) {
                ok = false;
                break;
            }
            if (got < sizeof block) {
                if (std::ferror(file)) ok = false;
                break;
            }
        }
        if (!CloseEntry()) ok = false;
    }
    std::fclose(file);
    return ok;
}

bool CZipper::OpenEntry(const std::string& entryName, const LocalTime& time, std::uint32_t attributes) {
    std::string name;
    if (!zip_ || entryOpen_ || !StoredName(entryName, name)) return false;
    return StartFolderEntry(name, time) && StartEntry(name, time, attributes);
}

bool CZipper::WriteEntry(const char* data, std::size_t n) {
    if (!entryOpen_) return false;
    if (n > kMaxBytes - entryBytes_) {
        passedLimits_ = true;
        return false;
    }
    entryBytes_ += n;
    for (std::size_t at = 0; at < n; at += kMemoryPiece) {
        const std::size_t piece = std::min(kMemoryPiece, n - at);
        if (zipWriteInFileInZip(static_cast<zipFile>(zip_), data + at, static_cast<unsigned>(piece)) != ZIP_OK)
            return false;
    }
    return true;
}

bool CZipper::CloseEntry() {
    if (!entryOpen_) return false;
    entryOpen_ = false;
    return zipCloseFileInZip(static_cast<zipFile>(zip_)) == ZIP_OK;
}

bool CZipper::CloseZip() {
    if (!zip_) return true;
    const int result = zipClose(static_cast<zipFile>(zip_), nullptr);
    zip_ = nullptr;
    entryOpen_ = false;
    passedLimits_ = PassedZipLimits();
    memory_ = nullptr;
    return result == ZIP_OK && !passedLimits_;
}

bool CZipper::PassedZipLimits() const {
    return passedLimits_ || passedEntryLimit_ || (memory_ && memory_->Overflowed());
}
