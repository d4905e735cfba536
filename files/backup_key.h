// The key text that binds a backup file to one instrument and one firmware version.
// It is built from values the instrument reports about itself, so it keeps nobody
// out: it only makes a backup open on the instrument (and firmware) that made it.
#pragma once

#include <string>

// Follows each of the three parts of the key text.
constexpr char kBackupKeySeparator = '#';

// The serial number, the three characters of the reported model from its seventh on
// (fewer or none when it is shorter), and the firmware version with two decimals,
// each followed by the separator. Never empty.
std::string BackupKeyText(const std::string& serialNumber, const std::string& reportedModel,
                          double firmwareVersion);
