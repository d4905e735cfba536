// Backup and restore of the instrument's files, reached through the interpreter's
// "backup" and "restore" keywords. Callers hold the port lock.
#pragma once

// Each returns 1 on success and 0 on failure, with the reason in the last-error pair.
int Backup(const char* path);
int Restore(const char* path);
