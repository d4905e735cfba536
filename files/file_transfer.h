// The instrument's files over its "File" commands: folder listings, copying one file
// from the instrument to a local file and back. Callers hold the port lock (the
// interpreter's "backup" and "restore"), which also keeps the status poll away.
//
// Names of instrument folders and files are checked (IsSafeInstrumentName) before any
// command is built from them; a refused name records 20503 and sends nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/local_fs.h"

// The names of a folder's files, in the order received, over every page. Empty for
// an empty folder and after a failure; the last-error code then tells them apart (0
// for an empty folder, the failing status, or 20503 for a refused folder name). The
// list is shared and refilled by the next call: copy it to keep it.
//
// A caller that can take no more than `mostNames` names learns that a folder holds
// more without the pages beyond: the listing stops after the page that passes that
// number, and the list then holds more than `mostNames` names (last-error code 0).
constexpr std::size_t kAnyNumberOfNames = static_cast<std::size_t>(-1);
const std::vector<std::string>& GetFolderFileList(const std::string& folder,
                                                  std::size_t mostNames = kAnyNumberOfNames);

// Copies an instrument file to `localPath`, creating its missing folders. 1 when the
// whole file came over; 0 otherwise, leaving what arrived in the local file.
int FileGet(const std::string& folder, const std::string& file, const LocalPath& localPath);

// The same copy handed over as it comes: `take(data, n, last)` gets each chunk's
// bytes in order, the last chunk with `last` set (also when it brings no bytes), and
// returns false, having recorded why, when it cannot take them. 1 when the whole
// file came over.
//
// A file larger than `mostBytes` is refused (20506) at the first chunk that shows it:
// one whose bytes pass that number, or whose count of chunks still to follow does (all
// of them but the last bring 8000 bytes), so a count that says so is never followed.
using FileChunkSink = std::function<bool(const char* data, std::size_t n, bool last)>;
constexpr std::uint64_t kAnyNumberOfBytes = ~std::uint64_t(0);
int FileGetStream(const std::string& folder, const std::string& file, const FileChunkSink& take,
                  std::uint64_t mostBytes = kAnyNumberOfBytes);

// Copies a local file to the instrument in chunks of 8000 bytes. 1 when every chunk
// was accepted, else 0.
int FileSet(const std::string& folder, const std::string& file, const LocalPath& localPath);
// The same copy of `size` bytes that `read(to, most, n)` supplies in order, up to
// `most` at a time (`n` is set to the count, fewer only at the end), with the same
// commands as for a file holding them. `read` returns false, having recorded why,
// when it cannot supply them.
using FileChunkSource = std::function<bool(char* to, std::size_t most, std::size_t& n)>;
int FileSetStream(const std::string& folder, const std::string& file, std::int64_t size,
                  const FileChunkSource& read);

// Files in all and files done of the operation running: a backup, a restore or
// PutLocalFolder. One runs at a time (the port lock), so plain numbers do.
struct FileProgress {
    int total = 0;
    int done = 0;
};
extern FileProgress g_fileProgress;

// The names of the entries of a local folder (narrow text, "\u" escapes allowed,
// ending in a backslash) that are not folders. Shared and refilled by the next call.
const std::vector<std::string>& ListLocalFiles(const std::string& localFolder);

// Sends every file of a local folder (as for ListLocalFiles) to the instrument folder
// under its own name, counting each in g_fileProgress and showing it in the progress
// box. 0 at the first failed file or when the box was cancelled, else 1.
int PutLocalFolder(const std::string& folder, const std::string& localFolder);
