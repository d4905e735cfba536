/*
 * Finds the temporary folder and manages single files whose lifetime follows a TempFile object. A
 * non-empty path_ means the object owns a file.
 */
#include "files/temp_file.h"

#include <windows.h>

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
    // An object holds one file at a time, so the earlier one is deleted first.
    Remove();
    if (folder.empty()) return false;
    wchar_t name[MAX_PATH + 16];
    // A zero unique number makes the system pick a name no file has yet and create it.
    if (!GetTempFileNameW(folder.c_str(), prefix, 0, name)) return false;
    path_ = name;
    return true;
}

bool TempFile::Remove() {
    if (path_.empty()) return true;
    // A file already gone counts as removed. After a failed delete the path stays, so a later call
    // can try again.
    bool removed = DeleteFileW(path_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
    if (removed) path_.clear();
    return removed;
}
