/*
 * Looks up the text for a system code, falling back to the code itself when FormatMessageA returns
 * 0.
 */
#include "link/system_text.h"

#include <windows.h>

#include <cstdio>

#include "base/error_codes.h"
#include "base/log.h"

std::string SystemMessageText(unsigned code) {
    char text[1001];
    // Ignoring inserts leaves markers such as %1 in the text; expanding them would need arguments,
    // and none are passed.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, 1000, nullptr);
    if (length != 0) return std::string(text, length);
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, errtext::kOsErrorCode, code);
    return fallback;
}

void LogOsError(unsigned code) { LogLine(SystemMessageText(code).c_str()); }
