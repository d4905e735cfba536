/*
 * Formats a failure message at its full length and hands it to the error log with its code.
 */
#include "files/file_failure.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/log.h"

int RecordFileFailure(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs a copy of its own.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    LogErrorNoCommand(code, text.data());
    return 0;
}
