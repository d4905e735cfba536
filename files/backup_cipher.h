// The backup file's cipher: RC4 over the whole archive under the key text of the
// connected instrument (files/backup_key.h). The archive is held in memory, so a
// backup file is read and deciphered, or enciphered and written, block by block,
// with one keystream over the whole file.
#pragma once

#include "files/local_fs.h"

class MemoryArchive;

// Reads the backup file at `path` whole and deciphers it into `archive`. 1, or 0 with
// 21003, the path and the system's reason; a file larger than `archive` can hold is
// no backup and is refused unread, and one whose first bytes do not decipher to a
// zip signature is refused after its first block, both with 21001 "Invalid backup
// file".
int ReadBackupFile(const LocalPath& path, MemoryArchive& archive);
// Enciphers `archive` in place and writes it to `path`, replacing any file there. 1,
// or 0 with 21003, `named` (the path the failure text gives) and the system's reason.
int WriteBackupFile(const LocalPath& path, MemoryArchive& archive, const LocalPath& named);
