#include "files/temp_file.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <vector>

LocalPath TempFolder() {
    DWORD n = GetEnvironmentVariableW(L"TEMP", nullptr, 0);
    if (n == 0) return LocalPath();
    std::vector<wchar_t> text(n + 1);
    n = GetEnvironmentVariableW(L"TEMP", text.data(), static_cast<DWORD>(text.size()));
    // The variable may change between the two calls; a result that reaches the buffer's size means
    // the value did not fit.
    if (n == 0 || n >= text.size()) return LocalPath();
    LocalPath folder(text.data());
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return LocalPath();
    return folder;
}

TempFile::~TempFile() { Remove(); }

bool TempFile::Create(const LocalPath& folder, const wchar_t* prefix) {
    static std::atomic<unsigned> counter{0};
    return CreateFrom(folder, prefix, GetCurrentProcessId() * 0x9E37u + GetTickCount() + counter++);
}

bool TempNameTaken(const LocalPath& candidate, unsigned long createError) {
    if (createError == ERROR_FILE_EXISTS || createError == ERROR_ALREADY_EXISTS ||
        createError == ERROR_SHARING_VIOLATION)
        return true;
    if (createError != ERROR_ACCESS_DENIED) return false;
    if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    // A file being deleted answers every question with "access denied".
    return GetLastError() == ERROR_ACCESS_DENIED;
}

bool TempFile::CreateFrom(const LocalPath& folder, const wchar_t* prefix, unsigned first) {
    Remove();
    if (folder.empty()) return false;
    // The file is made here, not by GetTempFileName, which can hand back a name it
    // could not create (a folder that takes no new file): only a file that exists
    // proves the folder takes one, and the failure keeps the system's reason.
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned n = 0; n <= 0xFFFF; ++n) {
        wchar_t name[16];
        swprintf(name, sizeof name / sizeof name[0], L"%.3ls%04X.tmp", prefix, (first + n) & 0xFFFF);
        LocalPath candidate = folder / name;
        HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            // Nothing that can throw comes between the create and the taking over.
            path_.swap(candidate);
            return true;
        }
        error = GetLastError();
        if (!TempNameTaken(candidate, error)) break;
    }
    SetLastError(error);
    return false;
}

bool TempFile::Remove() {
    if (path_.empty()) return true;
    // A file already gone counts as removed. After a failed delete the path stays, so a later call
    // can try again.
    bool removed = DeleteFileW(path_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
    if (removed) path_.clear();
    return removed;
}
