// The text helpers that need the system's code pages.
#pragma once

#include <string>

// UnescapeToWide, then the thread's ANSI code page (characters without a narrow
// form become "?"), then ReplaceUnsafeNarrowBytes: the result holds only the bytes
// 0x20 to 0x7F other than "?".
std::string UnescapeToSafeNarrow(const std::string& text);

// The narrow text read in the ANSI code page, as UTF-16.
std::wstring WidenAnsi(const std::string& text);
// The wide text in the ANSI code page (characters without a narrow form become "?").
std::string NarrowAnsi(const std::wstring& text);
