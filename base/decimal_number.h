// Numbers read and written with a decimal point whatever the host's locale: the host
// owns the process locale, so nothing here reads or sets it.
#pragma once

#include <cstddef>
#include <string>

// Leading white space and a sign are accepted, reading stops at the first character
// that is not a digit, and no digits read as 0. Values beyond the int range saturate.
int ParseDecimalInt(const std::string& text);

// scanf's "%d" at `pos`: white space, a sign and at least one digit. On success sets
// `value` (saturated as ParseDecimalInt does), moves `pos` past the digits and returns
// true; otherwise leaves both.
bool ScanDecimalInt(const std::string& text, size_t& pos, int& value);

// The same, but a number outside the int range is refused: false, both left.
bool ScanDecimalIntInRange(const std::string& text, size_t& pos, int& value);

// Reads a decimal number (white space, sign, digits with an optional decimal point
// and exponent, or "inf"/"nan") at `pos`. On success sets `value`, moves `pos` past
// the number and returns true; otherwise leaves both.
bool ScanDecimalFloat(const std::string& text, size_t& pos, float& value);

// The same in double precision.
bool ScanDecimalDouble(const std::string& text, size_t& pos, double& value);

// The number at the start of `text` as ScanDecimalFloat reads it; 0 when there is none.
float ParseDecimalFloat(const std::string& text);
double ParseDecimalDouble(const std::string& text);

// The value as printf's "%.<decimals>f" writes it in the "C" locale (0 to 9 decimals).
std::string FormatFixed(double value, int decimals);

// The value as printf's "%.<digits>g" writes it in the "C" locale (1 to 17 digits).
std::string FormatGeneral(double value, int digits);

// The value as printf's "%f" writes it in the "C" locale: six decimals after a point.
std::string FormatFixed6(double value);
