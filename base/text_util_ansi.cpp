/*
 * Each conversion calls the system twice, first for the size and then to fill a string of exactly
 * that size. Lengths are passed explicitly, so embedded nulls survive and no terminator is
 * counted. A failed size query gives an empty string.
 */
#include "base/text_util_ansi.h"

#include <windows.h>

#include "base/text_util.h"

std::string UnescapeToSafeNarrow(const std::string& text) {
    std::wstring wide = UnescapeToWide(text);
    // The conversion call reports a length of 0 as an error, so empty text is answered here.
    if (wide.empty()) return std::string();
    int n = WideCharToMultiByte(CP_THREAD_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string narrow(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_THREAD_ACP, 0, wide.data(), static_cast<int>(wide.size()), &narrow[0], n, nullptr,
                            nullptr);
    // The "?" put in for a character without a narrow form becomes "_" here.
    return ReplaceUnsafeNarrowBytes(narrow);
}

std::wstring WidenAnsi(const std::string& text) {
    if (text.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::string NarrowAnsi(const std::wstring& text) {
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &narrow[0], n, nullptr, nullptr);
    return narrow;
}
