/*
 * Copies a wide text character by character and swaps in the code at the first number conversion.
 * The scan takes apart the flag, width and letter itself, and FormatNumber builds a fresh narrow
 * format from those checked parts, so snprintf sees nothing else of the text.
 */
#include "control/code_text.h"

#include <cstdio>

namespace {

constexpr int kMaxWidth = 32;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::wstring FormatNumber(int code, bool zero, int width, wchar_t conversion) {
    char format[16];
    // A zero flag, width 2 and L'X' build "%02X". Without a width this gives "%0d", where the 0
    // reads as a flag and pads nothing.
    std::snprintf(format, sizeof format, zero ? "%%0%d%c" : "%%%d%c", width, static_cast<char>(conversion));
    char number[64];
    if (conversion == L'd') std::snprintf(number, sizeof number, format, code);
    else std::snprintf(number, sizeof number, format, static_cast<unsigned>(code));
    return std::wstring(number, number + std::char_traits<char>::length(number));
}

}  // namespace

std::wstring FormatCodeText(const std::wstring& text, int code) {
    std::wstring out;
    bool used = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        if (text[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool zero = j < text.size() && text[j] == L'0';
        if (zero) ++j;
        int width = 0;
        while (j < text.size() && IsDigit(text[j])) {
            // Growth stops once the width reaches the cap, so a long run of digits cannot
            // overflow: "%999d" goes 9, 99, stays 99 and is then cut to 32, which number[64]
            // holds.
            if (width < kMaxWidth) width = width * 10 + (text[j] - L'0');
            ++j;
        }
        if (width > kMaxWidth) width = kMaxWidth;
        wchar_t conversion = j < text.size() ? text[j] : 0;
        bool number = conversion == L'd' || conversion == L'u' || conversion == L'x' || conversion == L'X';
        // Only the "%" is copied here; the characters after it go through the loop as ordinary
        // text.
        if (used || !number) {
            out += text[i];
            continue;
        }
        out += FormatNumber(code, zero, width, conversion);
        used = true;
        i = j;
    }
    return out;
}
