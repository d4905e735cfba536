// Checks of the names that come from the instrument or from a backup file before they
// reach an instrument command or a local path. A name that passes cannot split a
// command into other words ("File Get A B"), cut it at the binary marker "|", or
// reach outside the folder it is meant for.
#pragma once

#include <string>

// Longest folder or file name accepted: keeps "File Put <folder> <file> <n> ! |"
// well inside the 2000 bytes the send buffer leaves for the command text.
constexpr std::size_t kMaxInstrumentNameLength = 255;
// Longest archive entry name of a backup: "folder\file".
constexpr std::size_t kMaxArchiveNameLength = 2 * kMaxInstrumentNameLength + 1;

// A folder or file name of the instrument: not empty, at most the length above, not
// "." or "..", and none of blank, control bytes, "|", "/", "\", ":" or the other
// characters a Windows file name cannot hold (< > " ? *).
bool IsSafeInstrumentName(const std::string& name);

// An archive entry name of a backup: exactly "folder\file", both safe names. On
// success the two pieces are stored.
bool SplitArchiveEntryName(const std::string& entry, std::string& folder, std::string& file);

// The folders a backup leaves out (exact names, letter case included). A restore
// formats them all the same.
bool IsExcludedFromBackup(const std::string& folder);

// The folder a restore neither formats nor writes.
constexpr const char* kFactoryFolder = "FACTORY";
