// The value forms of a job source line and the bounded copies into the fixed fields
// that hold them. Numbers are read and written with a decimal point whatever the
// host's locale: the host owns the process locale, so nothing here reads or sets it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// Copies at most N - 1 bytes of `text` into `field` and terminates it.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Most fixed texts of the job hold 42 characters.
constexpr size_t kJobTextLength = 42;

// Values of six characters or more become their first 42 characters, and then lose a
// last backslash that has fewer than five characters after it, with what follows it,
// so no "\u" escape is left incomplete at the end.
std::string CutItemValue(const std::string& value);

// Every blank becomes "_".
std::string BlanksToUnderscores(std::string text);

// Leading white space and a sign are accepted, reading stops at the first character
// that is not a digit, and no digits read as 0. Values beyond the int range saturate.
int ParseJobInt(const std::string& text);

// Reads a decimal number (white space, sign, digits with an optional decimal point
// and exponent, or "inf"/"nan") at `pos`. On success sets `value`, moves `pos` past
// the number and returns true; otherwise leaves both.
bool ScanJobFloat(const std::string& text, size_t& pos, float& value);

// The number at the start of `text` as ScanJobFloat reads it; 0 when there is none.
float ParseJobFloat(const std::string& text);

// The value as printf's "%f" writes it in the "C" locale: six decimals after a point.
std::string FormatFixed6(double value);

// The fields of a comma-separated list; runs of commas count as one separator and
// empty fields are skipped.
std::vector<std::string> SplitList(const std::string& value);
