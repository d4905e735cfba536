/*
 * Joins three instrument values into one key text.
 */
#include "files/backup_key.h"

#include <cstdio>

std::string BackupKeyText(const std::string& serialNumber, const std::string& reportedModel,
                          double firmwareVersion) {
    char version[64];
    std::snprintf(version, sizeof version, "%.2f", firmwareVersion);
    std::string key = serialNumber;
    key += kBackupKeySeparator;
    // The size test keeps substr in range: "ABCDEF123X" gives "123", "ABCDEFG" gives "G".
    if (reportedModel.size() > 6) key += reportedModel.substr(6, 3);
    key += kBackupKeySeparator;
    key += version;
    key += kBackupKeySeparator;
    return key;
}
