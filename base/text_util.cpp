/*
 * Pure string functions that return new values and share no state. The case-blind comparisons fold
 * one character at a time, so they make no lowered copies. The escape functions scan from left to
 * right and leave malformed escapes in the text as ordinary characters.
 */
#include "base/text_util.h"

#include <cctype>

namespace {

// The cast to unsigned char matters: tolower and toupper are undefined for negative values other
// than EOF, which a signed char from 0x80 up would give.
char LowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char UpperChar(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Makes one pass and never rescans its own output. The pattern must not be empty, since the
// position would then stop advancing and the loop would not end.
void ReplaceAll(std::wstring& text, const wchar_t* from, wchar_t to) {
    const std::wstring pattern(from);
    std::wstring out;
    out.reserve(text.size());
    size_t pos = 0;
    for (size_t hit; (hit = text.find(pattern, pos)) != std::wstring::npos; pos = hit + pattern.size()) {
        out.append(text, pos, hit - pos);
        out.push_back(to);
    }
    out.append(text, pos, std::wstring::npos);
    text.swap(out);
}

}  // namespace

std::string ToLower(std::string text) {
    for (char& c : text) c = LowerChar(c);
    return text;
}

std::string ToUpper(std::string text) {
    for (char& c : text) c = UpperChar(c);
    return text;
}

// With equal sizes the prefix test covers the whole text.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerChar(text[i]) != LowerChar(prefix[i])) return false;
    return true;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> tokens;
    size_t start = text.find_first_not_of(delimiters);
    // With "," as delimiter, ",a,,b," gives "a" and "b"; an empty text or one of delimiters alone
    // gives no tokens.
    while (start != std::string::npos) {
        size_t end = text.find_first_of(delimiters, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

std::wstring UnescapeToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound makes sure that all four digits exist: an escape starting at index 0 needs a
        // size of at least 6.
        if (text[i] == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
            int value = 0;
            bool hex = true;
            for (size_t k = i + 2; k < i + 6 && hex; ++k) {
                int digit = HexValue(text[k]);
                hex = digit >= 0;
                // A bad digit adds -1 here, but it also clears hex, so the spoiled value is not
                // used.
                value = value * 16 + digit;
            }
            if (hex) {
                out.push_back(static_cast<wchar_t>(value));
                i += 5;
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    }
    return out;
}

std::wstring ExpandControlEscapes(const std::wstring& text) {
    // A doubled backslash has no special meaning: of backslash, backslash, "n" the first stays and
    // the other two become a line feed.
    std::wstring out = text;
    ReplaceAll(out, L"\\t", L'\t');
    ReplaceAll(out, L"\\n", L'\n');
    ReplaceAll(out, L"\\r", L'\r');
    return out;
}

std::string ReplaceUnsafeNarrowBytes(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x80 || c == '?') c = '_';
    }
    return out;
}
