#include "files/backup_cipher.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>

#include "base/error_codes.h"
#include "control/instrument.h"
#include "files/backup_key.h"
#include "files/file_failure.h"
#include "files/memory_archive.h"
#include "files/rc4.h"
#include "files/zip_directory_check.h"

namespace {

// The backup file goes through the system's own file calls, so the code in a failure
// text is the reason of the call that failed.
int Failure(const char* format, const LocalPath& path, DWORD code) {
    return RecordFileFailure(err::kBackupFile, format, PathText(path).c_str(), static_cast<unsigned>(code));
}

Rc4 Cipher() {
    const IdentityState& id = g_instrument.identity;
    return Rc4(BackupKeyText(id.serialNumber, id.reportedModel, id.firmwareVersion));
}

// A Win32 file handle closed on every path out.
struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

}  // namespace

int ReadBackupFile(const LocalPath& path, MemoryArchive& archive) {
    archive.Clear();
    FileHandle in{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (in.handle == INVALID_HANDLE_VALUE) return Failure(errtext::kBackupOpenInput, path, GetLastError());
    LARGE_INTEGER size;
    if (!GetFileSizeEx(in.handle, &size)) return Failure(errtext::kBackupReadInput, path, GetLastError());
    if (!archive.CanHold(static_cast<std::uint64_t>(size.QuadPart)))
        return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);
    std::unique_ptr<char[]> block(new (std::nothrow) char[MemoryArchive::kBlockBytes]);
    if (!block) return Failure(errtext::kBackupReadInput, path, ERROR_NOT_ENOUGH_MEMORY);
    Rc4 cipher = Cipher();
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in.handle, block.get(), static_cast<DWORD>(MemoryArchive::kBlockBytes), &got, nullptr)) {
            const DWORD code = GetLastError();
            archive.Clear();
            return Failure(errtext::kBackupReadInput, path, code);
        }
        unsigned char* bytes = reinterpret_cast<unsigned char*>(block.get());
        cipher.Apply(bytes, got);
        // A file that is no backup, or a backup under another key, shows in its first
        // bytes: refused before the rest is read.
        if (archive.Size() == 0 && !BeginsAsZipArchive(bytes, got))
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);
        if (got == 0) return 1;
        if (!archive.Append(block.get(), got)) {
            archive.Clear();
            return Failure(errtext::kBackupReadInput, path, ERROR_NOT_ENOUGH_MEMORY);
        }
    }
}

int WriteBackupFile(const LocalPath& path, MemoryArchive& archive, const LocalPath& named) {
    FileHandle out{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (out.handle == INVALID_HANDLE_VALUE) return Failure(errtext::kBackupCreateOutput, named, GetLastError());
    Rc4 cipher = Cipher();
    DWORD code = ERROR_SUCCESS;
    archive.ForEachBlock([&](char* data, std::size_t n) {
        cipher.Apply(reinterpret_cast<unsigned char*>(data), n);
        DWORD written = 0;
        if (!WriteFile(out.handle, data, static_cast<DWORD>(n), &written, nullptr)) code = GetLastError();
        else if (written != n) code = ERROR_HANDLE_DISK_FULL;
        return code == ERROR_SUCCESS;
    });
    const BOOL closed = CloseHandle(out.handle);
    if (code == ERROR_SUCCESS && !closed) code = GetLastError();
    out.handle = INVALID_HANDLE_VALUE;
    if (code != ERROR_SUCCESS) return Failure(errtext::kBackupWriteOutput, named, code);
    return 1;
}
