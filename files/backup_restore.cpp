#include "files/backup_restore.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/error_codes.h"
#include "base/log.h"
#include "base/module_state.h"
#include "base/text_util.h"
#include "control/instrument.h"
#include "files/backup_cipher.h"
#include "files/file_failure.h"
#include "files/file_names.h"
#include "files/file_replies.h"
#include "files/file_transfer.h"
#include "files/temp_file.h"
#include "files/unzipper.h"
#include "files/zip_writer_thread.h"
#include "files/zipper.h"
#include "ui/progress_box.h"

namespace {

constexpr unsigned kListTimeoutMs = 3000;
constexpr unsigned kFormatTimeoutMs = 10000;
constexpr const wchar_t* kPleaseWait = L"Please Wait...";
// A fetched file's entry carries the attributes of a file just written, as if it went
// into the archive from a local copy.
constexpr std::uint32_t kFetchedFileAttributes = FILE_ATTRIBUTE_ARCHIVE;

void LogPath(const char* label, const char* path) {
    if (DebugLevel() == 0) return;
    std::string line = std::string(label) + path;
    LogLine(line.c_str());
}

// "File List": the instrument's folders. False with the status as the last error.
bool ListFolders(std::vector<std::string>& folders) {
    std::string reply;
    if (g_instrument.RunCommand("File List", reply, kListTimeoutMs) != 0) return false;
    folders = ParseFolderList(reply);
    return true;
}

int RefuseName(const char* operation, const char* kind, const std::string& name) {
    return RecordFileFailure(err::kInvalidArgument, errtext::kInstrumentName, operation, kind, name.c_str());
}

// Files of the folder into the archive: each is fetched into memory and handed to
// `writer`, which deflates it while the next one comes over the link.
int BackupFolderToZip(const std::string& folder, ZipWriterThread& writer) {
    const std::vector<std::string> names = GetFolderFileList(folder);
    if (LastErrorCode() != 0) return 0;
    for (const std::string& name : names) {
        ZipEntryData entry;
        if (!FileGetData(folder, name, entry.data)) return 0;
        entry.name = folder + "\\" + name;
        entry.time = LocalTimeNow();
        entry.attributes = kFetchedFileAttributes;
        if (!writer.Add(std::move(entry))) return RecordFileFailure(err::kBackupFile, errtext::kBackupAddFile);
        ++g_fileProgress.done;
        if (!SetProgressValue(g_fileProgress.done)) return 0;
    }
    return 1;
}

// The counting pass: every file of every folder that goes into the backup, with each
// name checked before any file is fetched.
int CountBackupFiles(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (IsExcludedFromBackup(folder)) continue;
        if (!IsSafeInstrumentName(folder)) return RefuseName("Backup", "folder", folder);
        const std::vector<std::string>& names = GetFolderFileList(folder);
        if (LastErrorCode() != 0) return 0;
        for (const std::string& name : names)
            if (!IsSafeInstrumentName(name)) return RefuseName("Backup", "file", name);
        g_fileProgress.total += static_cast<int>(names.size());
    }
    return 1;
}

// The archive is built in memory and written, enciphered, to `output` in one piece.
int RunBackup(const std::wstring& path, const TempFile& output) {
    if (TempFolder().empty()) return RecordFileFailure(err::kTempFolder, errtext::kBackupTempFolder);
    std::string archive;
    if (!theZipper.OpenZipInMemory(archive))
        return RecordFileFailure(err::kBackupFile, errtext::kBackupOpenZip, PathText(output.Path()).c_str());

    int result = 0;
    {
        // Ends before the archive is closed: the writer's thread uses theZipper.
        ZipWriterThread writer(theZipper);
        std::vector<std::string> folders;
        // The box comes up while the first files come over.
        if (ListFolders(folders) && CountBackupFiles(folders) &&
            StartProgressInts(L"Retrieving instrument data", kPleaseWait, g_fileProgress.done, g_fileProgress.total,
                              0) &&
            ListFolders(folders)) {
            result = 1;
            for (const std::string& folder : folders) {
                if (IsExcludedFromBackup(folder)) continue;
                if (!BackupFolderToZip(folder, writer)) {
                    result = 0;
                    break;
                }
            }
        }
        if (result && !writer.Finish()) result = RecordFileFailure(err::kBackupFile, errtext::kBackupAddFile);
    }
    if (result) {
        result = theZipper.CloseZip()
                     ? WriteBackupFile(output.Path(), archive)
                     : RecordFileFailure(err::kBackupFile, errtext::kBackupWriteOutput,
                                         PathText(output.Path()).c_str(), static_cast<unsigned>(GetLastError()));
    }
    if (result && !MoveFileExW(output.Path().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        result = RecordFileFailure(err::kBackupFile, errtext::kBackupCreateOutput,
                                   PathText(path).c_str(), static_cast<unsigned>(GetLastError()));
    theZipper.CloseZip();
    return result;
}

// Every entry read to its end with its CRC checked, and every name of the form the
// restore can send, before anything on the instrument changes.
int ValidateArchive() {
    const int count = theUnzipper.GetFileCount();
    if (!theUnzipper.GotoFirstFile())
        return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreFirstFile);
    int n = 0;
    do {
        ++n;
        ZipEntryInfo info;
        if (!theUnzipper.GetFileInfo(info))
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);
        std::string folder, file;
        if (info.isFolder) {
            std::string name = info.name;
            if (!name.empty() && name.back() == '\\') name.pop_back();
            if (!IsSafeInstrumentName(name))
                return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidName);
        } else if (!SplitArchiveEntryName(info.name, folder, file)) {
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidName);
        }
        if (!theUnzipper.VerifyCurrentFile())
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);
    } while (theUnzipper.GotoNextFile());
    if (n != count)
        return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreFileCount);
    return 1;
}

int FormatInstrumentFolders() {
    std::vector<std::string> folders;
    if (!ListFolders(folders)) return 0;
    for (const std::string& folder : folders)
        if (!IsSafeInstrumentName(folder)) return RefuseName("Restore", "folder", folder);
    for (const std::string& folder : folders) {
        if (folder == kFactoryFolder) continue;
        std::string reply;
        if (g_instrument.RunCommand(("File Format " + folder).c_str(), reply, kFormatTimeoutMs) != 0) return 0;
    }
    return 1;
}

int SendArchiveEntries() {
    if (!theUnzipper.GotoFirstFile())
        return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreFirstFile);
    std::string data;
    for (int n = 1;; ++n) {
        ZipEntryInfo info;
        if (!theUnzipper.GetFileInfo(info))
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);
        std::string folder, file;
        if (!info.isFolder) {
            if (!SplitArchiveEntryName(info.name, folder, file))
                return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidName);
            if (!theUnzipper.ReadCurrentFile(data))
                return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreUnzip);
            if (folder != kFactoryFolder && !FileSetData(folder, file, data)) return 0;
        }
        g_fileProgress.done = n;
        if (!SetProgressValue(n)) return 0;
        if (!theUnzipper.GotoNextFile()) {
            if (n != g_fileProgress.total)
                return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreFileCount);
            return 1;
        }
    }
}

// The zip signature at the start, and the end record as the file's last 22 bytes:
// a backup's archive carries no comment, so anything behind that record, or a record
// claiming a comment, is damage that the zip reader would pass over.
bool HasArchiveFrame(const std::string& archive) {
    constexpr std::size_t kEndRecord = 22;
    static const char kEndSignature[4] = {'P', 'K', 5, 6};
    if (archive.size() < kEndRecord || archive[0] != 'P' || archive[1] != 'K') return false;
    const char* end = archive.data() + archive.size() - kEndRecord;
    return std::memcmp(end, kEndSignature, 4) == 0 && end[20] == 0 && end[21] == 0;
}

// The backup is deciphered into memory and read from there.
int RunRestore(const std::wstring& path) {
    std::string archive;
    if (!ReadBackupFile(path, archive)) return 0;
    // Under another instrument's key, or after a firmware change, the deciphered bytes
    // are no zip archive; the checks of ValidateArchive catch what this lets through.
    if (!HasArchiveFrame(archive) || !theUnzipper.OpenZipInMemory(archive))
        return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);

    g_fileProgress.done = 0;
    g_fileProgress.total = theUnzipper.GetFileCount();
    // The box comes up while the first files go over.
    const int result = ValidateArchive() && FormatInstrumentFolders() &&
                       StartProgressInts(L"Restoring instrument data", kPleaseWait, 0, g_fileProgress.total, 0) &&
                       SendArchiveEntries();
    theUnzipper.CloseZip();
    return result;
}

// Whether the finished backup can be moved over `path` at the end: nothing there, or
// a file that is neither read-only nor held by another program. A folder cannot be
// replaced. The file is opened for writing and closed untouched, so its bytes and
// times stay as they were. False with the system's reason as its last error.
bool CanReplace(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

}  // namespace

int Backup(const char* path) {
    if (!path) path = "";
    const std::wstring widePath = UnescapeToWide(path);
    // The new backup goes into a file of its own beside the path, so an earlier backup
    // there survives anything that goes wrong until the new one is complete.
    TempFile output;
    const LocalPath folder = LocalPath(widePath).parent_path();
    if (widePath.empty() || !CanReplace(widePath) ||
        !output.Create(folder.empty() ? LocalPath(L".") : folder, L"bkn"))
        return RecordFileFailure(err::kBackupFile, errtext::kBackupCreateOutput,
                                 path, static_cast<unsigned>(GetLastError()));
    LogPath("Backup Path: ", path);
    g_fileProgress = FileProgress{};
    const int result = RunBackup(widePath, output);
    if (result) output.Release();
    EndProgress();
    return result;
}

int Restore(const char* path) {
    if (!g_instrument.IsConnected())
        return RecordFileFailure(err::kSendNotConnected, errtext::kRestoreNotConnected);
    if (!path) path = "";
    LogPath("Restore Path: ", path);
    if (TempFolder().empty()) return RecordFileFailure(err::kTempFolder, errtext::kRestoreTempFolder);
    g_fileProgress = FileProgress{};
    const int result = RunRestore(UnescapeToWide(path));
    EndProgress();
    return result;
}
