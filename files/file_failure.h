// Recording a failure of the file operations: the message formatted whole (bounded),
// then recorded without the pending command texts, so the log line shows it alone.
#pragma once

#include <string>

#if defined(__GNUC__)
#define FILE_FAILURE_FORMAT __attribute__((format(printf, 2, 3)))
#else
#define FILE_FAILURE_FORMAT
#endif

// Records `code` and the formatted text; returns 0, the operations' failure value.
int RecordFileFailure(int code, const char* format, ...) FILE_FAILURE_FORMAT;
