// The system's message texts, as the links record and log them.
#pragma once

#include <string>

// The system's message for the code (system table, inserts ignored, default
// language, at most 1,000 characters, as returned), else "OS ERROR CODE 0x%X ".
std::string SystemMessageText(unsigned code);

// Logs SystemMessageText(code) as one plain line.
void LogOsError(unsigned code);

// A failure's system code, or the fallback when the system left 0: a recorded
// failure never reads as success.
inline int NonZeroCode(unsigned long code, int fallback) { return code != 0 ? static_cast<int>(code) : fallback; }
