#include "base/decimal_number.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/text_util.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool MatchWordNoCase(const std::string& text, size_t pos, const char* word) {
    return StartsWithIgnoringCase(text.substr(pos, strlen(word)), word);
}

}  // namespace

int ParseDecimalInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool ScanDecimalInt(const std::string& text, size_t& pos, int& value) {
    size_t i = pos;
    while (i < text.size() && IsSpace(text[i])) ++i;
    size_t digits = i;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    size_t end = digits;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (end == digits) return false;
    value = ParseDecimalInt(text.substr(i, end - i));
    pos = end;
    return true;
}

bool ScanDecimalFloat(const std::string& text, size_t& pos, float& value) {
    size_t i = pos;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double result = 0.0;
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
        if (digits == 0) return false;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            size_t e = i + 1;
            bool expNegative = false;
            if (e < text.size() && (text[e] == '+' || text[e] == '-')) expNegative = text[e++] == '-';
            if (e < text.size() && IsDigit(text[e])) {
                int exponent = 0;
                for (; e < text.size() && IsDigit(text[e]); ++e)
                    if (exponent < 10000) exponent = exponent * 10 + (text[e] - '0');
                scale += expNegative ? -exponent : exponent;
                i = e;
            }
        }
        result = static_cast<double>(mantissa);
        if (mantissa != 0) {
            if (scale < -400) result = 0.0;
            else if (scale > 400) result = INFINITY;
            else if (scale < 0) result /= std::pow(10.0, -scale);
            else if (scale > 0) result *= std::pow(10.0, scale);
        }
    }
    value = static_cast<float>(negative ? -result : result);
    pos = i;
    return true;
}

float ParseDecimalFloat(const std::string& text) {
    size_t pos = 0;
    float value = 0.0f;
    return ScanDecimalFloat(text, pos, value) ? value : 0.0f;
}

std::string FormatFixed6(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    double magnitude = std::fabs(value);
    char buffer[64];
    if (magnitude < 9.0e12) {
        long long micro = std::llround(magnitude * 1e6);
        snprintf(buffer, sizeof buffer, "%s%lld.%06lld", std::signbit(value) ? "-" : "", micro / 1000000,
                 micro % 1000000);
        return buffer;
    }
    // Whole numbers this large have no fraction worth writing; "%.0f" has no decimal
    // point to localise.
    snprintf(buffer, sizeof buffer, "%.0f.000000", value);
    return buffer;
}
