// The step of the text helpers that needs the system's code pages.
#pragma once

#include <string>

// UnescapeToWide, then the thread's ANSI code page (characters without a narrow
// form become "?"), then ReplaceUnsafeNarrowBytes: the result holds only the bytes
// 0x20 to 0x7F other than "?".
std::string UnescapeToSafeNarrow(const std::string& text);
