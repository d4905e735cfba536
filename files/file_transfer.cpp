#include "files/file_transfer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/error_codes.h"
#include "base/text_util.h"
#include "control/command_reply.h"
#include "control/instrument.h"
#include "files/file_failure.h"
#include "files/file_names.h"
#include "files/file_replies.h"
#include "ui/progress_box.h"

FileProgress g_fileProgress;

namespace {

constexpr unsigned kListTimeoutMs = 3000;
constexpr unsigned kGetOpenTimeoutMs = 3000;
constexpr unsigned kChunkTimeoutMs = 5000;
constexpr std::size_t kChunkBytes = 8000;
// Far more pages than an instrument's memory can fill.
constexpr int kMaxListPages = 10000;
// The command text with its names, then up to one chunk of data.
constexpr std::size_t kSendBufferBytes = 10000;

// Records the first bad name and returns true. RecordFileFailure returns 0, so the comparison with
// 0 turns its result into "refused".
bool NamesRefused(const char* operation, const std::string& folder, const std::string& file) {
    if (!IsSafeInstrumentName(folder))
        return RecordFileFailure(err::kInvalidArgument, errtext::kInstrumentFolderName, operation,
                                 folder.c_str()) == 0;
    if (!IsSafeInstrumentName(file))
        return RecordFileFailure(err::kInvalidArgument, errtext::kInstrumentFileName, operation,
                                 file.c_str()) == 0;
    return false;
}

int RunFileCommand(const std::string& command, std::string& reply, unsigned timeoutMs, int binaryLength = 0) {
    return g_instrument.RunCommand(command.c_str(), reply, timeoutMs, binaryLength);
}

std::vector<std::string>& FileList() {
    static std::vector<std::string> list;
    return list;
}

}  // namespace

const std::vector<std::string>& GetFolderFileList(const std::string& folder, std::size_t mostNames) {
    std::vector<std::string>& list = FileList();
    list.clear();
    if (!IsSafeInstrumentName(folder)) {
        RecordFileFailure(err::kInvalidArgument, errtext::kFileListFolderName, folder.c_str());
        return list;
    }
    std::string reply;
    if (RunFileCommand("File List " + folder, reply, kListTimeoutMs) != 0) return list;
    FileListPage page = ParseFileListPage(reply, true);
    std::vector<std::string> previous;
    for (int number = 1;; ++number) {
        // A page that says more follows but brings nothing new would be asked for again
        // and again: the listing is taken as broken instead.
        if (page.more && (page.names.empty() || page.names == previous || number > kMaxListPages)) {
            list.clear();
            RecordFileFailure(err::kNoBinaryData, errtext::kFileListEndless, folder.c_str());
            return list;
        }
        list.insert(list.end(), page.names.begin(), page.names.end());
        if (!page.more || list.size() > mostNames) return list;
        if (RunFileCommand("File List " + folder + " " + std::to_string(number), reply, kListTimeoutMs) != 0) {
            list.clear();
            return list;
        }
        previous = std::move(page.names);
        page = ParseFileListPage(reply, false);
    }
}

namespace {

// The fewest bytes a file holds that has brought `received` bytes so far and has
// `remaining` chunks still to follow: every chunk but the last carries kChunkBytes.
std::uint64_t FileBytesAtLeast(std::uint64_t received, long remaining) {
    return remaining > 1 ? received + static_cast<std::uint64_t>(remaining - 1) * kChunkBytes : received;
}

// The exchanges of one "File Get", each chunk's bytes handed to `take`. 1 when the
// whole file came over.
int GetChunks(const std::string& folder, const std::string& file, const FileChunkSink& take,
              std::uint64_t mostBytes = kAnyNumberOfBytes) {
    std::string reply;
    if (RunFileCommand("File Get " + folder + " " + file + " !", reply, kGetOpenTimeoutMs) != 0) return 0;
    // The count tells how many chunks still follow, so it falls with every chunk; one
    // that does not would keep the loop going for ever.
    long previous = -1;
    std::uint64_t received = 0;
    const std::string chunkCommand = "File Get " + folder + " " + file;
    for (;;) {
        if (RunFileCommand(chunkCommand, reply, kChunkTimeoutMs) != 0) return 0;
        FileChunk chunk;
        if (const char* failure = ParseFileChunk(reply, chunk)) return RecordFileFailure(err::kNoBinaryData, "%s", failure);
        if (previous >= 0 && chunk.remaining >= previous)
            return RecordFileFailure(err::kNoBinaryData, errtext::kFileGetCountStuck, chunk.remaining, previous);
        previous = chunk.remaining;
        const std::size_t n = reply.size() - chunk.dataOffset;
        // A count that falls by one from near its top would be asked for chunk by
        // chunk for days: a file that cannot be taken is refused as soon as it shows.
        received += n;
        if (FileBytesAtLeast(received, chunk.remaining) > mostBytes)
            return RecordFileFailure(err::kNoBinaryData, errtext::kFileGetTooLarge, folder.c_str(), file.c_str(),
                                     static_cast<unsigned long long>(mostBytes));
        const bool last = chunk.remaining <= 0;
        if ((n > 0 || last) && !take(reply.data() + chunk.dataOffset, n, last)) return 0;
        if (last) return 1;
    }
}

// The exchanges of one "File Put" of `size` bytes, which `read` copies, up to the
// count asked for, to where it is told. 1 when every chunk was accepted.
int PutChunks(const std::string& folder, const std::string& file, std::int64_t size, const FileChunkSource& read) {
    std::vector<char> buffer(kSendBufferBytes);
    bool first = true;
    for (std::int64_t follow = size / static_cast<std::int64_t>(kChunkBytes); follow >= 0; --follow) {
        const int textLength = std::snprintf(buffer.data(), buffer.size(), first ? "File Put %s %s %lld ! |"
                                                                                : "File Put %s %s %lld |",
                                             folder.c_str(), file.c_str(), static_cast<long long>(follow));
        first = false;
        // The names are bounded (kMaxInstrumentNameLength), so the text always leaves
        // room for a whole chunk.
        std::size_t n = 0;
        if (!read(buffer.data() + textLength, kChunkBytes, n)) return 0;
        std::string reply;
        if (g_instrument.RunCommand(buffer.data(), reply, kChunkTimeoutMs, textLength + static_cast<int>(n)) != 0)
            return 0;
    }
    return 1;
}

}  // namespace

int FileGet(const std::string& folder, const std::string& file, const LocalPath& localPath) {
    if (NamesRefused("FileGet", folder, file)) return 0;
    LocalPath failedFolder;
    if (!CreateParentFolders(localPath, &failedFolder) && !failedFolder.empty())
        return RecordFileFailure(err::kFileAccess, errtext::kFileGetCreateFolder,
                                 PathText(failedFolder).c_str(), static_cast<unsigned>(GetLastError()));
    std::FILE* out = OpenLocalFile(localPath, "wb", ShareMode::Readers);
    if (!out)
        return RecordFileFailure(err::kFileAccess, errtext::kFileGetOpen,
                                 PathText(localPath).c_str(), static_cast<unsigned>(GetLastError()));
    int ok = GetChunks(folder, file, [out](const char* data, std::size_t n, bool) {
        return std::fwrite(data, 1, n, out) == n || RecordFileFailure(err::kNoBinaryData, errtext::kFileGetWrite);
    });
    if (std::fclose(out) != 0 && ok)
        ok = RecordFileFailure(err::kNoBinaryData, errtext::kFileGetWrite);
    return ok;
}

int FileGetStream(const std::string& folder, const std::string& file, const FileChunkSink& take,
                  std::uint64_t mostBytes) {
    if (NamesRefused("FileGet", folder, file)) return 0;
    return GetChunks(folder, file, take, mostBytes);
}

int FileSet(const std::string& folder, const std::string& file, const LocalPath& localPath) {
    if (NamesRefused("FileSet", folder, file)) return 0;
    std::FILE* in = OpenLocalFile(localPath, "rb", ShareMode::Readers);
    if (!in) return RecordFileFailure(err::kFileAccess, errtext::kFileSetOpen);
    std::int64_t size = -1;
    if (SeekLocalFile(in, 0, SEEK_END) == 0) size = TellLocalFile(in);
    if (size < 0 || SeekLocalFile(in, 0, SEEK_SET) != 0) {
        std::fclose(in);
        return RecordFileFailure(err::kFileAccess, errtext::kFileSetOpen);
    }
    const int ok = PutChunks(folder, file, size, [in](char* to, std::size_t most, std::size_t& n) {
        n = std::fread(to, 1, most, in);
        return n == most || !std::ferror(in) || RecordFileFailure(err::kFileAccess, errtext::kFileSetRead);
    });
    std::fclose(in);
    return ok;
}

int FileSetStream(const std::string& folder, const std::string& file, std::int64_t size,
                  const FileChunkSource& read) {
    if (NamesRefused("FileSet", folder, file)) return 0;
    return PutChunks(folder, file, size, read);
}

namespace {

// The wide names, so a file whose name has no narrow form still opens.
std::vector<std::wstring> LocalFileNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    // The pattern is simply appended, so the folder must already end in a separator.
    const std::wstring pattern = folder + L"*.*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // This test also drops the "." and ".." entries, which are folders.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

}  // namespace

const std::vector<std::string>& ListLocalFiles(const std::string& localFolder) {
    static std::vector<std::string> list;
    list.clear();
    for (const std::wstring& name : LocalFileNames(UnescapeToWide(localFolder))) list.push_back(PathText(name));
    return list;
}

int PutLocalFolder(const std::string& folder, const std::string& localFolder) {
    const std::wstring wideFolder = UnescapeToWide(localFolder);
    for (const std::wstring& name : LocalFileNames(wideFolder)) {
        // The narrow name goes to the instrument while the wide path opens the file. A character
        // that became "?" makes FileSet refuse the name, which ends the whole run.
        if (!FileSet(folder, PathText(name), LocalPath(wideFolder + name))) return 0;
        // Counting goes on from the value found at the call; it is not reset here.
        ++g_fileProgress.done;
        if (!UpdateProgressValue(g_fileProgress.done)) return 0;
    }
    return 1;
}
