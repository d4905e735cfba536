// The native build's file system: POSIX calls. No attributes and no creation time
// exist here, so those parts do nothing.
#include "files/local_fs.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <system_error>

// The share mode has no effect here: other programs can open the file whatever the caller asks
// for.
std::FILE* OpenLocalFile(const LocalPath& path, const char* mode, ShareMode) {
    return std::fopen(path.c_str(), mode);
}

int SeekLocalFile(std::FILE* file, std::int64_t offset, int origin) {
    return fseeko(file, static_cast<off_t>(offset), origin);
}

std::int64_t TellLocalFile(std::FILE* file) { return ftello(file); }

namespace {

LocalTime FromParts(const struct tm& parts) {
    return LocalTime{parts.tm_year + 1900, parts.tm_mon, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace

LocalTime LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    struct tm parts;
    localtime_r(&now, &parts);
    return FromParts(parts);
}

bool GetFileWriteTime(const LocalPath& path, LocalTime& time, bool local) {
    time = LocalTime{};
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    struct tm parts;
    if (local) localtime_r(&st.st_mtime, &parts);
    else gmtime_r(&st.st_mtime, &parts);
    time = FromParts(parts);
    return true;
}

std::uint32_t GetLocalFileAttributes(const LocalPath&) { return 0; }

bool CreateParentFolders(const LocalPath& path, LocalPath* failedFolder) {
    LocalPath folder = path.parent_path();
    if (folder.empty()) return false;
    std::error_code ec;
    // The error_code forms report through ec instead of throwing, so a failure reaches the caller
    // as false.
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    if (!ec && std::filesystem::is_directory(folder, ec)) return true;
    // Names the whole folder, not the part of it that failed.
    if (failedFolder) *failedFolder = folder;
    return false;
}

std::string PathText(const LocalPath& path) { return path.string(); }

// Unpacks the bit fields of the date and time: 0x586F63C5 has year 44, month 3, day 15, hour 12,
// minute 30 and 5 double seconds, which is 2024-03-15 12:30:10.
void SetFileTimeFromDos(const LocalPath& path, std::uint32_t dos) {
    struct tm parts = {};
    // The stored year counts from 1980 and tm_year from 1900, hence 80: 44 becomes 124.
    parts.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
    parts.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
    parts.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
    parts.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
    parts.tm_min = static_cast<int>((dos >> 5) & 0x3F);
    parts.tm_sec = static_cast<int>(dos & 0x1F) * 2;
    // A negative value lets mktime work out itself whether daylight saving applied on that date.
    parts.tm_isdst = -1;
    std::time_t when = std::mktime(&parts);
    if (when == static_cast<std::time_t>(-1)) return;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    // utime sets both times at once, so the access time just read is passed back unchanged.
    struct utimbuf times = {st.st_atime, when};
    utime(path.c_str(), &times);
}
