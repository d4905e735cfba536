// The Windows file system: wide-path calls, the file's own attributes and times.
#include "files/local_fs.h"

#include <windows.h>

#include <share.h>

#include <string>

std::FILE* OpenLocalFile(const LocalPath& path, const char* mode, ShareMode share) {
    // The mode is plain ASCII such as "wb", so widening it character by character is enough.
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    // _SH_DENYRW shuts out other readers and writers, _SH_DENYWR only writers.
    return _wfsopen(path.c_str(), wideMode.c_str(), share == ShareMode::None ? _SH_DENYRW : _SH_DENYWR);
}

int SeekLocalFile(std::FILE* file, std::int64_t offset, int origin) { return _fseeki64(file, offset, origin); }

std::int64_t TellLocalFile(std::FILE* file) { return _ftelli64(file); }

namespace {

LocalTime FromSystemTime(const SYSTEMTIME& parts) {
    return LocalTime{parts.wYear, parts.wMonth - 1, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
}

}  // namespace

LocalTime LocalTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FromSystemTime(now);
}

bool GetFileWriteTime(const LocalPath& path, LocalTime& time, bool local) {
    time = LocalTime{};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME when = data.ftLastWriteTime;
    if (local && !FileTimeToLocalFileTime(&data.ftLastWriteTime, &when)) return false;
    SYSTEMTIME parts;
    if (!FileTimeToSystemTime(&when, &parts)) return false;
    time = FromSystemTime(parts);
    return true;
}

std::uint32_t GetLocalFileAttributes(const LocalPath& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // The failure value has all bits set; passed on, it would read as a file with every attribute.
    return attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes;
}

// Walks the folder part from left to right and creates what is missing. A false result with
// failedFolder untouched means the path had no folder part, which FileGet relies on to accept a
// bare file name.
bool CreateParentFolders(const LocalPath& path, LocalPath* failedFolder) {
    const std::wstring text = path.native();
    const std::size_t cut = text.find_last_of(L"\\/");
    if (text.empty() || cut == std::wstring::npos) return false;
    const std::wstring folder = text.substr(0, cut);
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    // Create each missing prefix in turn; a drive ("C:") or a UNC prefix exists already.
    for (std::size_t pos = folder.find_first_of(L"\\/", 0);; pos = folder.find_first_of(L"\\/", pos + 1)) {
        // For "C:\A\B" the prefixes are "C:", "C:\A" and "C:\A\B". On the last round pos is npos,
        // so substr takes the whole folder and the loop ends below.
        const std::wstring prefix = folder.substr(0, pos);
        // A leading separator gives an empty prefix, which names nothing to create.
        if (!prefix.empty() && prefix.back() != L':') {
            DWORD a = GetFileAttributesW(prefix.c_str());
            if (a == INVALID_FILE_ATTRIBUTES) {
                // Another program may create the folder between the attribute test and this call;
                // that counts as success.
                if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                    if (failedFolder) *failedFolder = prefix;
                    return false;
                }
            } else if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
                if (failedFolder) *failedFolder = prefix;
                // The attribute query succeeded and so left no error of its own; this sets one for
                // callers such as FileGet, which report GetLastError.
                SetLastError(ERROR_DIRECTORY);
                return false;
            }
        }
        if (pos == std::wstring::npos) break;
    }
    return true;
}

std::string PathText(const LocalPath& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) return std::string();
    // The first call only measures. As the length is passed in, no terminator is counted and n is
    // the exact size of the text.
    int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
    return text;
}

void SetFileTimeFromDos(const LocalPath& path, std::uint32_t dos) {
    // Share mode 0 makes the open fail while anyone else has the file open, so a caller must close
    // its own handle first.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    FILETIME created, accessed, written, local, utc;
    // The high word is the date and the low word the time. If any conversion fails, for example on
    // month 0, the file keeps its times.
    if (GetFileTime(file, &created, &accessed, &written) &&
        DosDateTimeToFileTime(static_cast<WORD>(dos >> 16), static_cast<WORD>(dos & 0xFFFF), &local) &&
        LocalFileTimeToFileTime(&local, &utc)) {
        // The null pointer leaves the last-access time as it is.
        SetFileTime(file, &utc, nullptr, &utc);
    }
    CloseHandle(file);
}
