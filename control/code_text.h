// A language text that carries a failure code, such as "Calibration Error: code %02X".
// The text comes from the language file, so it is never used as a format string.
#pragma once

#include <string>

// The text with its first number conversion (%d, %u, %x or %X, with an optional 0
// flag and width) replaced by the code and each "%%" by "%". Any other "%" sequence,
// and any later conversion, stays as it is.
std::wstring FormatCodeText(const std::wstring& text, int code);
