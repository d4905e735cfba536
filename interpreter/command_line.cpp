/*
 * Cuts an interpreter line into tokens and turns a line that is no keyword into the bytes sent to
 * the instrument. Token reads share one position, so their order decides which argument each one
 * gets, and reading the line again needs a rewind first. Hexadecimal arguments are converted
 * separately, after they have been cut out.
 */
#include "interpreter/command_line.h"

#include <cctype>
#include <cstdio>
#include <cstring>

std::string CommandLine::Delimited(const char* delimiters) {
    if (exhausted_) return std::string();
    // A run of delimiters counts as one, so an empty token means the line is used up: "a;;b" gives
    // "a", then "b".
    const std::size_t start = text_.find_first_not_of(delimiters, position_);
    if (start == std::string::npos) {
        exhausted_ = true;
        position_ = text_.size();
        return std::string();
    }
    std::size_t end = text_.find_first_of(delimiters, start);
    if (end == std::string::npos) {
        position_ = text_.size();
        return text_.substr(start);
    }
    // Passes only the delimiter that ended the token; further blanks stay in what Rest returns.
    position_ = end + 1;
    return text_.substr(start, end - start);
}

std::string CommandLine::Rest() {
    if (exhausted_ || position_ >= text_.size()) {
        exhausted_ = true;
        return std::string();
    }
    return text_.substr(position_);
}

void CommandLine::Rewind() {
    position_ = 0;
    exhausted_ = false;
}

PassThroughCommand BuildPassThroughCommand(const std::string& line) {
    PassThroughCommand command;
    const std::size_t bar = line.find('|');
    if (bar == std::string::npos || bar == 0) {
        command.bytes = line;
        return command;
    }
    command.binary = true;
    command.timeoutMs = 5000;
    command.bytes = line.substr(0, bar + 1);
    // "X|0F1" appends 0x0F, then reads the lone "1" as 0x01. A pair that does not convert leaves
    // value at 0 and still adds a byte.
    for (std::size_t i = bar + 1; i < line.size(); i += 2) {
        char pair[3] = {line[i], i + 1 < line.size() ? line[i + 1] : '\0', '\0'};
        unsigned value = 0;
        std::sscanf(pair, "%x", &value);
        command.bytes.push_back(static_cast<char>(value & 0xFF));
    }
    return command;
}

namespace {

// Skips white space and a sign; `negative` tells which sign it was.
std::size_t SkipToDigits(const std::string& text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

unsigned ReadHexNumber(const std::string& text) {
    bool negative = false;
    std::size_t i = SkipToDigits(text, negative);
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    unsigned long long value = 0;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
        // Growth stops once the value passes 32 bits, so 64 bits cannot overflow however many
        // digits follow.
        if (value <= 0xFFFFFFFFull) value = value * 16 + static_cast<unsigned>(HexDigit(text[i]));
    }
    if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
    const unsigned result = static_cast<unsigned>(value);
    // Unsigned negation wraps: "-1" gives 0xFFFFFFFF.
    return negative ? 0u - result : result;
}
