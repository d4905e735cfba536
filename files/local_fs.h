// The few local file-system operations the zip classes and the transfers need, behind
// one interface: files/local_fs_win.cpp is the Windows form (wide paths, Windows
// attributes and share modes), files/local_fs_posix.cpp the native build's, so the
// zip code and its tests build and run natively too. Paths are std::filesystem paths:
// wide on Windows, so a path from the host with "\u" escapes opens as it was meant.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

using LocalPath = std::filesystem::path;

// A calendar time as minizip's entry header wants it: month counted from 0, full year.
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

enum class ShareMode { None, Readers };

// fopen with a wide path on Windows; `share` None keeps other openers out while the
// file is open (the zip classes read and write their files so), Readers lets other
// readers in. Null on failure.
std::FILE* OpenLocalFile(const LocalPath& path, const char* mode, ShareMode share);
// 64-bit seek and tell on an open file.
int SeekLocalFile(std::FILE* file, std::int64_t offset, int origin);
std::int64_t TellLocalFile(std::FILE* file);

// The local time now, as a file written now carries it.
LocalTime LocalTimeNow();
// Zeroes `time`; false when the file does not exist, else its last-write time
// (in local time when `local` is set).
bool GetFileWriteTime(const LocalPath& path, LocalTime& time, bool local);
// The Windows attributes of a file (0 where the system has none to give).
std::uint32_t GetLocalFileAttributes(const LocalPath& path);
// Makes sure the folder part of `path` exists, creating missing parents. False on an
// empty path, a path without a folder part, or a failed create (then `failedFolder`,
// when given, names the folder that could not be made).
bool CreateParentFolders(const LocalPath& path, LocalPath* failedFolder = nullptr);
// The path as narrow text for messages (characters without a narrow form become "?").
std::string PathText(const LocalPath& path);
// Sets a file's creation and last-write times from an MS-DOS date (high 16 bits) and
// time (low 16 bits) taken as local time; a file that cannot be opened keeps its times.
void SetFileTimeFromDos(const LocalPath& path, std::uint32_t dosDateTime);
