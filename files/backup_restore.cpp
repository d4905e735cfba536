#include "files/backup_restore.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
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
#include "files/memory_archive.h"
#include "files/temp_file.h"
#include "files/unzipper.h"
#include "files/zip_directory_check.h"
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
// Each file gives two entries, its folder's and its own.
constexpr int kMaxBackupFiles = CZipper::kMaxEntries / 2;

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

int RefuseFileCount(int files) {
    return RecordFileFailure(err::kBackupFile, errtext::kBackupTooManyFiles, files, kMaxBackupFiles);
}

// A folder holds no two files of one name, so a listing that names one twice came out
// wrong (a name with the sign "..." in it is cut there, as if another page followed):
// backing it up would fetch that file twice and miss others. 1 when every name is new.
int ListsEachFileOnce(const std::string& folder, const std::vector<std::string>& names) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    for (const std::string& name : names)
        if (!seen.insert(name).second)
            return RecordFileFailure(err::kBackupFile, errtext::kBackupNameTwice, folder.c_str(), name.c_str());
    return 1;
}

// The writer refused a piece: the archive would have passed what zip holds, or an
// entry could not be written. `reached` is how many files the backup has come to: the
// one refused is among them. A folder that gained files after the counting pass takes
// the backup past the entries an archive holds only here.
int WriterFailure(int reached) {
    if (theZipper.PassedEntryLimit()) return RefuseFileCount(reached);
    return theZipper.PassedZipLimits() ? RecordFileFailure(err::kBackupFile, errtext::kBackupTooLarge)
                                       : RecordFileFailure(err::kBackupFile, errtext::kBackupAddFile);
}

// One instrument file on its way into the archive: its chunks go to the writer as
// they arrive, gathered into pieces of up to kPieceBytes so that the writer's thread
// is woken once a piece rather than once a chunk; the first piece opens the file's
// entry. The entry carries the time the first chunk came, as a local copy written
// then would.
class FileIntoArchive {
public:
    static constexpr std::size_t kPieceBytes = 64 * 1024;

    FileIntoArchive(ZipWriterThread& writer, std::string entryName, int reached)
        : writer_(writer), entryName_(std::move(entryName)), reached_(reached) {}

    bool Take(const char* data, std::size_t n, bool last) {
        try {
            if (first_) {
                piece_.opens = true;
                piece_.name = entryName_;
                piece_.time = LocalTimeNow();
                piece_.attributes = kFetchedFileAttributes;
                first_ = false;
            }
            // A file of more than one chunk fills its piece without growing it again.
            if (!last && piece_.data.capacity() < kPieceBytes) piece_.data.reserve(kPieceBytes + n);
            piece_.data.append(data, n);
        } catch (const std::bad_alloc&) {
            return RecordFileFailure(err::kBackupFile, errtext::kBackupMemory, entryName_.c_str());
        }
        if (!last && piece_.data.size() < kPieceBytes) return true;
        piece_.closes = last;
        const bool added = writer_.Add(std::move(piece_));
        piece_ = ZipPiece{};
        return added || WriterFailure(reached_);
    }

private:
    ZipWriterThread& writer_;
    const std::string entryName_;
    const int reached_;
    ZipPiece piece_;
    bool first_ = true;
};

// Files of the folder into the archive, deflated by `writer` while the next chunks
// come over the link; `reached` counts every file begun. The listing is taken again
// here, so it is bounded and checked again: no one folder may list more files than a
// backup holds, while the files it gained since the counting pass are left to the
// writer's entry limit.
int BackupFolderToZip(const std::string& folder, ZipWriterThread& writer, int& reached) {
    const std::vector<std::string> names = GetFolderFileList(folder, kMaxBackupFiles);
    if (LastErrorCode() != 0) return 0;
    if (names.size() > static_cast<std::size_t>(kMaxBackupFiles))
        return RefuseFileCount(reached + static_cast<int>(names.size()));
    if (!ListsEachFileOnce(folder, names)) return 0;
    for (const std::string& name : names) {
        FileIntoArchive file(writer, folder + "\\" + name, ++reached);
        if (!FileGetStream(
                folder, name, [&file](const char* data, std::size_t n, bool last) { return file.Take(data, n, last); },
                CZipper::kMaxBytes))
            return 0;
        ++g_fileProgress.done;
        if (!SetProgressValue(g_fileProgress.done)) return 0;
    }
    return 1;
}

// The counting pass: every file of every folder that goes into the backup, with each
// name checked before any file is fetched, and the count checked against what an
// archive holds (a folder entry and a file entry a file) as the names come: listing
// pages that never end stop once they pass it.
int CountBackupFiles(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (IsExcludedFromBackup(folder)) continue;
        if (!IsSafeInstrumentName(folder)) return RefuseName("Backup", "folder", folder);
        const std::size_t room = static_cast<std::size_t>(kMaxBackupFiles - g_fileProgress.total);
        const std::vector<std::string>& names = GetFolderFileList(folder, room);
        if (LastErrorCode() != 0) return 0;
        if (names.size() > room) return RefuseFileCount(g_fileProgress.total + static_cast<int>(names.size()));
        for (const std::string& name : names)
            if (!IsSafeInstrumentName(name)) return RefuseName("Backup", "file", name);
        if (!ListsEachFileOnce(folder, names)) return 0;
        g_fileProgress.total += static_cast<int>(names.size());
    }
    return 1;
}

// The archive in memory with theZipper open on it. The zipper is closed on every way
// out, an exception's included, before the archive's memory goes: a zipper left open
// would write its directory through freed memory at the next open or at unload.
class BackupArchive {
public:
    BackupArchive() : bytes_(CZipper::kMaxBytes) {}
    ~BackupArchive() { theZipper.CloseZip(); }
    BackupArchive(const BackupArchive&) = delete;
    BackupArchive& operator=(const BackupArchive&) = delete;

    bool Open() { return theZipper.OpenZipInMemory(bytes_); }
    MemoryArchive& Bytes() { return bytes_; }

private:
    MemoryArchive bytes_;
};

// The archive is built in memory and written, enciphered, to `output` in one pass.
int RunBackup(const std::wstring& path, const TempFile& output) {
    if (TempFolder().empty()) return RecordFileFailure(err::kTempFolder, errtext::kBackupTempFolder);
    BackupArchive archive;
    if (!archive.Open())
        return RecordFileFailure(err::kBackupFile, errtext::kBackupOpenZip, errtext::kBackupArchiveInMemory);

    int result = 0;
    int reached = 0;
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
                if (!BackupFolderToZip(folder, writer, reached)) {
                    result = 0;
                    break;
                }
            }
        }
        if (result && !writer.Finish()) result = WriterFailure(reached);
    }
    if (result) {
        if (!theZipper.CloseZip())
            result = theZipper.PassedZipLimits() ? WriterFailure(reached)
                                                 : RecordFileFailure(err::kBackupFile, errtext::kBackupCloseZip,
                                                                     errtext::kBackupArchiveInMemory);
        else
            // The host knows its own path only: the new file beside it is gone by the
            // time a failure is read.
            result = WriteBackupFile(output.Path(), archive.Bytes(), path);
    }
    if (result && !MoveFileExW(output.Path().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        result = RecordFileFailure(err::kBackupFile, errtext::kBackupCreateOutput,
                                   PathText(path).c_str(), static_cast<unsigned>(GetLastError()));
    return result;
}

// Every entry read to its end with its CRC checked, and every name of the form the
// restore can send, before anything on the instrument changes. `folders` gets the
// folders the files go to.
int ValidateArchive(std::set<std::string>& folders) {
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
        } else if (folder != kFactoryFolder) {
            folders.insert(folder);
        }
        if (!theUnzipper.VerifyCurrentFile())
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);
    } while (theUnzipper.GotoNextFile());
    if (n != count)
        return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreFileCount);
    return 1;
}

// Formats every folder but FACTORY, once the instrument is found to have each of
// the `needed` folders: a "File Put" to a folder it lacks would fail only after the
// formats.
int FormatInstrumentFolders(const std::set<std::string>& needed) {
    std::vector<std::string> folders;
    if (!ListFolders(folders)) return 0;
    for (const std::string& folder : folders)
        if (!IsSafeInstrumentName(folder)) return RefuseName("Restore", "folder", folder);
    for (const std::string& folder : needed)
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreUnknownFolder, folder.c_str());
    for (const std::string& folder : folders) {
        if (folder == kFactoryFolder) continue;
        std::string reply;
        if (g_instrument.RunCommand(("File Format " + folder).c_str(), reply, kFormatTimeoutMs) != 0) return 0;
    }
    return 1;
}

// The current entry, a file of `folder`, inflated a chunk at a time straight into its
// "File Put" commands.
int SendCurrentEntry(const std::string& folder, const std::string& file, const ZipEntryInfo& info) {
    if (!theUnzipper.OpenCurrentFile()) return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreUnzip);
    std::uint64_t left = info.uncompressedSize;
    const int sent = FileSetStream(folder, file, static_cast<std::int64_t>(left),
                                   [&left](char* to, std::size_t most, std::size_t& n) {
                                       const std::size_t want = left < most ? static_cast<std::size_t>(left) : most;
                                       const long long got = theUnzipper.ReadCurrentFile(to, want);
                                       if (got != static_cast<long long>(want)) {
                                           RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreUnzip);
                                           return false;
                                       }
                                       n = want;
                                       left -= want;
                                       return true;
                                   });
    const bool whole = theUnzipper.CloseCurrentFile();
    if (!sent) return 0;
    return whole ? 1 : RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreUnzip);
}

int SendArchiveEntries() {
    if (!theUnzipper.GotoFirstFile())
        return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreFirstFile);
    for (int n = 1;; ++n) {
        ZipEntryInfo info;
        if (!theUnzipper.GetFileInfo(info))
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);
        std::string folder, file;
        if (!info.isFolder) {
            if (!SplitArchiveEntryName(info.name, folder, file))
                return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidName);
            if (folder == kFactoryFolder) {
                // Read through, as an unzip would, but never sent.
                if (!theUnzipper.VerifyCurrentFile())
                    return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreUnzip);
            } else if (!SendCurrentEntry(folder, file, info)) {
                return 0;
            }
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

// The deciphered backup in memory with theUnzipper open on it; closed on every way
// out before the archive's memory goes.
class RestoreArchive {
public:
    RestoreArchive() = default;
    ~RestoreArchive() { theUnzipper.CloseZip(); }
    RestoreArchive(const RestoreArchive&) = delete;
    RestoreArchive& operator=(const RestoreArchive&) = delete;

    // Reads, deciphers and opens the backup file: 0 with the reason recorded.
    int Open(const std::wstring& path) {
        if (!ReadBackupFile(path, bytes_)) return 0;
        // Under another instrument's key, or after a firmware change, the deciphered
        // bytes are no zip archive; the checks of ValidateArchive catch what this
        // lets through.
        ZipDirectory directory;
        if (!CheckZipDirectory(bytes_, directory))
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);
        // A backup of nothing but the excluded folders has no entries, and the zip
        // reader opens no archive without them, so this is as far as its restore goes;
        // folder entries without a file would restore nothing either.
        if (directory.files == 0) return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreFirstFile);
        if (!theUnzipper.OpenZipInMemory(bytes_))
            return RecordFileFailure(err::kRestoreInvalid, errtext::kRestoreInvalidFile);
        return 1;
    }

private:
    // No backup passes what its archive could hold, so a larger file is refused unread.
    MemoryArchive bytes_{CZipper::kMaxBytes};
};

int RunRestore(const std::wstring& path) {
    RestoreArchive archive;
    if (!archive.Open(path)) return 0;
    g_fileProgress.done = 0;
    g_fileProgress.total = theUnzipper.GetFileCount();
    std::set<std::string> folders;
    // The box comes up while the first files go over.
    return ValidateArchive(folders) && FormatInstrumentFolders(folders) &&
           StartProgressInts(L"Restoring instrument data", kPleaseWait, 0, g_fileProgress.total, 0) &&
           SendArchiveEntries();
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
    // Declared before what may throw below, so the box is ended on every way out.
    ProgressBoxScope box;
    g_fileProgress = FileProgress{};
    const int result = RunBackup(widePath, output);
    if (result) output.Release();
    return result;
}

int Restore(const char* path) {
    if (!g_instrument.IsConnected())
        return RecordFileFailure(err::kSendNotConnected, errtext::kRestoreNotConnected);
    if (!path) path = "";
    LogPath("Restore Path: ", path);
    if (TempFolder().empty()) return RecordFileFailure(err::kTempFolder, errtext::kRestoreTempFolder);
    ProgressBoxScope box;
    g_fileProgress = FileProgress{};
    return RunRestore(UnescapeToWide(path));
}
