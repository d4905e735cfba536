#include "sim/core/text_util.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace sim {

std::string ToLower(std::string text) {
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ToUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ToLower(a) == ToLower(b);
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        // Trailing blanks leave start at the end of the text, so no empty word is added.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string JoinWords(const std::vector<std::string>& words, std::size_t from) {
    std::string joined;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from) joined += ' ';
        joined += words[i];
    }
    return joined;
}

bool GlobMatch(const std::string& pattern, const std::string& text) {
    // Iterative match with backtracking to the last '*'.
    std::string p = ToLower(pattern), t = ToLower(text);
    // star is the last '*' met in the pattern, mark the text position up to which it has swallowed
    // characters.
    std::size_t pi = 0, ti = 0, star = std::string::npos, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ti;
        } else if (pi < p.size() && p[pi] == t[ti]) {
            ++pi;
            ++ti;
        } else if (star != std::string::npos) {
            // On a mismatch the last '*' takes one more character. With "a*bc" on "abbc" the first
            // try fails at the second b, so mark goes from 1 to 2 and "bc" then matches.
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

std::string Escape(const std::string& raw) {
    std::string out;
    for (unsigned char c : raw) {
        // As c is unsigned, bytes from 0x80 up compare above '~' and are escaped; a blank becomes
        // %20.
        if (c <= ' ' || c > '~' || c == '%' || c == '=') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool Unescape(const std::string& escaped, std::string& raw) {
    raw.clear();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '%') {
            raw += escaped[i];
            continue;
        }
        // Two hex digits must follow the '%'. On failure raw keeps what was decoded before it.
        if (i + 2 >= escaped.size() || !std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(escaped[i + 2])))
            return false;
        raw += static_cast<char>(std::strtoul(escaped.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
    }
    return true;
}

bool ParseInt(const std::string& text, long long& value, int base) {
    if (text.empty()) return false;
    // strtoll leaves errno alone on success, so an old value would look like an overflow.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, base);
    // The number must reach the end of the text: "12x" stops at x and fails.
    return errno == 0 && end && *end == '\0';
}

bool ParseIntInRange(const std::string& text, long long low, long long high, long long& value, int base) {
    long long n = 0;
    if (!ParseInt(text, n, base) || n < low || n > high) return false;
    value = n;
    return true;
}

}  // namespace sim
