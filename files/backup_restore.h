// Backup and restore of the instrument's files, reached through the interpreter's
// "backup" and "restore" keywords. Callers hold the port lock.
//
// A backup file is a zip archive of every folder but FACTORY, SAMPLES, JOBS, JOBMISC
// and IMGS (a folder entry, then "folder\file" per file), enciphered whole with RC4
// under the connected instrument's key text, so it restores only to the instrument
// and firmware that made it.
#pragma once

// Each returns 1 on success and 0 on failure, with the reason in the last-error pair.
// The path is narrow text that may carry "\u" escapes.
//
// A failed or cancelled backup leaves any earlier file at the path as it was: the new
// file is written beside it and moved into place only once it is complete. A path that
// cannot take it (a folder, a read-only file, a folder that takes no new file) fails
// before any command is sent, and so does a backup of more files than an archive
// holds. The archive is built in memory, each file deflated as its chunks arrive.
int Backup(const char* path);
// Reads and checks the whole archive (its directory walked whole, as many entries as
// its end record counts, each name alike in the entry's local header and in the
// directory, the entries' headers and data one after the other without overlap, no
// 64-bit sizes, no two files of one name, every entry to its end with its CRC, every
// name read whole and of the form folder\file, each file's folder among the
// instrument's) before it formats any folder of the instrument, so a damaged, forged
// or foreign backup changes nothing; a file larger than an archive can be is refused
// unread, and one that does not begin as a backup after its first block. Then it
// inflates each entry a chunk at a time into its "File Put" commands.
int Restore(const char* path);
