// The backup file's cipher: RC4 over the whole archive under the key text of the
// connected instrument (files/backup_key.h). The same call enciphers and deciphers.
#pragma once

#include "files/local_fs.h"

// Reads `input` whole, applies RC4 and writes `output`. 1 when everything was written;
// 0 with 21003 and the path concerned otherwise.
int CryptBackupFile(const LocalPath& input, const LocalPath& output);
