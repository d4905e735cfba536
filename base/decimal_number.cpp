#include "base/decimal_number.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "base/text_util.h"

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed, the
// same set as isspace in the "C" locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit of any base up to 36, letters in either case; -1 for any other
// character.
int DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// `pos` may equal the text's length but not exceed it, since substr throws beyond that.
bool MatchWordNoCase(const std::string& text, size_t pos, const char* word) {
    return StartsWithIgnoringCase(text.substr(pos, strlen(word)), word);
}

// std::to_chars writes as printf does in the "C" locale, whatever the process's locale,
// and rounds exactly as printf does (to the nearest, ties to even).
std::string Printed(double value, std::chars_format format, int precision) {
    // The longest: a sign, 309 integer digits, a point and the decimals.
    char buffer[400];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, written.ptr);
}

}  // namespace

bool ScanInteger(const std::string& text, size_t& pos, int base, std::int64_t& value) {
    size_t i = pos;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (base == 16 && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    // The magnitude stops growing one past INT64_MAX, the magnitude of INT64_MIN.
    const std::uint64_t cap = static_cast<std::uint64_t>(INT64_MAX) + 1;
    std::uint64_t magnitude = 0;
    const size_t digits = i;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit < 0 || digit >= base) break;
        const unsigned d = static_cast<unsigned>(digit);
        magnitude = magnitude > (cap - d) / static_cast<unsigned>(base) ? cap : magnitude * base + d;
    }
    if (i == digits) return false;
    if (negative) value = magnitude == cap ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    else value = magnitude == cap ? INT64_MAX : static_cast<std::int64_t>(magnitude);
    pos = i;
    return true;
}

bool ToUnsigned32(std::int64_t value, std::uint32_t& out) {
    if (value > UINT32_MAX || value < -static_cast<std::int64_t>(UINT32_MAX)) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

int ParseDecimalInt(const std::string& text) {
    size_t pos = 0;
    int value = 0;
    return ScanDecimalInt(text, pos, value) ? value : 0;
}

bool ScanDecimalInt(const std::string& text, size_t& pos, int& value) {
    std::int64_t wide = 0;
    if (!ScanInteger(text, pos, 10, wide)) return false;
    value = wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
    return true;
}

bool ScanDecimalIntInRange(const std::string& text, size_t& pos, int& value) {
    size_t end = pos;
    std::int64_t wide = 0;
    if (!ScanInteger(text, end, 10, wide) || wide > INT_MAX || wide < INT_MIN) return false;
    value = static_cast<int>(wide);
    pos = end;
    return true;
}

bool ScanDecimalDouble(const std::string& text, size_t& pos, double& value) {
    size_t i = pos;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double result = 0.0;
    // "infinity" has to be tried before "inf", or the shorter word would match and leave "inity"
    // unread.
    if (MatchWordNoCase(text, i, "nan")) {
        result = NAN;
        i += 3;
    } else if (MatchWordNoCase(text, i, "infinity")) {
        result = INFINITY;
        i += 8;
    } else if (MatchWordNoCase(text, i, "inf")) {
        result = INFINITY;
        i += 3;
    } else {
        // Digits are gathered as one integer and scaled once, so a value with up to
        // 18 significant digits is exact before the single rounding.
        unsigned long long mantissa = 0;
        int scale = 0;
        int digits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
            // Below 10^17 one more digit still gives less than 10^18, which fits 64 bits. Later
            // whole digits are dropped but raise the scale, so the magnitude stays right; later
            // fraction digits are dropped without changing it.
            if (mantissa < 100000000000000000ULL) mantissa = mantissa * 10 + (text[i] - '0');
            else ++scale;
        }
        if (i < text.size() && text[i] == '.') {
            for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
                if (mantissa < 100000000000000000ULL) {
                    mantissa = mantissa * 10 + (text[i] - '0');
                    --scale;
                }
            }
        }
        // Digits on either side of the point are enough: "5." and ".5" pass, "." alone fails.
        if (digits == 0) return false;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            size_t e = i + 1;
            bool expNegative = false;
            if (e < text.size() && (text[e] == '+' || text[e] == '-')) expNegative = text[e++] == '-';
            // Without a digit after it the "e" is not part of the number: "1e+" reads as 1 and the
            // position stays on the "e".
            if (e < text.size() && IsDigit(text[e])) {
                int exponent = 0;
                // The exponent stops growing at five digits, so it cannot overflow, but the
                // remaining digits are still consumed and the position ends after them.
                for (; e < text.size() && IsDigit(text[e]); ++e)
                    if (exponent < 10000) exponent = exponent * 10 + (text[e] - '0');
                scale += expNegative ? -exponent : exponent;
                i = e;
            }
        }
        result = static_cast<double>(mantissa);
        // Zero skips the scaling, so "0e999" stays 0 instead of becoming infinity.
        if (mantissa != 0) {
            // The mantissa is below 10^18, so a scale under -400 is smaller than any double and
            // one over 400 is larger. Negative scales divide because 10 is exact in binary and 0.1
            // is not: "12.5" is 125 with scale -1, hence 125 / 10.
            if (scale < -400) result = 0.0;
            else if (scale > 400) result = INFINITY;
            else if (scale < 0) result /= std::pow(10.0, -scale);
            else if (scale > 0) result *= std::pow(10.0, scale);
        }
    }
    // Applying the sign last also gives "-inf" and keeps the sign of "-0".
    value = negative ? -result : result;
    pos = i;
    return true;
}

bool ScanDecimalFloat(const std::string& text, size_t& pos, float& value) {
    double wide = 0.0;
    if (!ScanDecimalDouble(text, pos, wide)) return false;
    value = static_cast<float>(wide);
    return true;
}

double ParseDecimalDouble(const std::string& text) {
    size_t pos = 0;
    double value = 0.0;
    return ScanDecimalDouble(text, pos, value) ? value : 0.0;
}

float ParseDecimalFloat(const std::string& text) {
    size_t pos = 0;
    float value = 0.0f;
    return ScanDecimalFloat(text, pos, value) ? value : 0.0f;
}

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    return Printed(value, std::chars_format::fixed, decimals);
}

std::string FormatGeneral(double value, int digits) {
    if (digits < 1) digits = 1;
    if (digits > 17) digits = 17;
    return Printed(value, std::chars_format::general, digits);
}

std::string FormatFixed6(double value) { return FormatFixed(value, 6); }
