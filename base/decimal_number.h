// Numbers read and written with a decimal point whatever the host's locale: the host
// owns the process locale, so nothing here reads or sets it. Integers are read in 64
// bits in every build, so a reply reads alike natively and in the DLL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// strtol's reading at `pos`: white space, a sign, then at least one digit in `base`
// (10 or 16). In base 16 a "0x" or "0X" after the sign is skipped and a digit must
// follow it, as the Windows C run time reads it. On success sets `value` (saturated
// at the 64-bit range), moves `pos` past the digits and returns true; otherwise leaves
// both. The caller checks the value against the range of its own type.
bool ScanInteger(const std::string& text, size_t& pos, int base, std::int64_t& value);

// What strtoul gives for that value where unsigned long has 32 bits, as in the DLL: a
// negative number wraps modulo 2^32. False when the magnitude exceeds 32 bits.
bool ToUnsigned32(std::int64_t value, std::uint32_t& out);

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
