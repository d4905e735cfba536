/*
 * Scans the reply from left to right with one position that each helper moves forward, so the
 * calls must run in the order of the text. The caller's array is written after the last number was
 * read, so a failed parse leaves it as it was.
 */
#include "control/sample_reply.h"

#include "base/decimal_number.h"

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void SkipSpace(const std::string& text, size_t& pos) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
}

bool SkipWord(const std::string& text, size_t& pos) {
    SkipSpace(text, pos);
    size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
    return pos > start;
}

// Skips no blanks itself, and leaves the position alone on a mismatch.
bool Expect(const std::string& text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

bool ParseSampleTimeStamp(const std::string& reply, int (&stamp)[6]) {
    size_t pos = 0;
    int hour, minute, second, month, day, year;
    if (!SkipWord(reply, pos) || !SkipWord(reply, pos)) return false;
    if (!ScanDecimalInt(reply, pos, hour) || !Expect(reply, pos, ':') || !ScanDecimalInt(reply, pos, minute) ||
        !Expect(reply, pos, ':') || !ScanDecimalInt(reply, pos, second) || !ScanDecimalInt(reply, pos, month) ||
        !Expect(reply, pos, '/') || !ScanDecimalInt(reply, pos, day) || !Expect(reply, pos, '/') ||
        !ScanDecimalInt(reply, pos, year))
        return false;
    // 24 becomes 2024, while 2024 stays as it is.
    if (year < 1000) year += 2000;
    // The reply gives the time first and the month before the day; the array runs from year down
    // to second.
    const int values[6] = {year, month, day, hour, minute, second};
    for (int i = 0; i < 6; ++i) stamp[i] = values[i];
    return true;
}
