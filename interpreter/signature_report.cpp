/*
 * Turns a signature, a run of one-letter ids each followed by its field, into readable report
 * lines. One loop in DecodeSignature looks at the id, checks and formats the field, then moves on
 * by the length that the case has set. ReadHex supplies the numbers and FormatDate the dates. A
 * bad field discards the lines gathered so far, while an empty signature gives an empty report.
 */
#include "interpreter/signature_report.h"

#include <cstdint>
#include <cstdio>

#include "base/civil_date.h"
#include "base/decimal_number.h"

namespace {

// Reads `count` hexadecimal digits at `at`; false when one is missing or no digit.
bool ReadHex(const std::string& text, std::size_t at, std::size_t count, std::uint32_t& value) {
    // Testing `at` first keeps the subtraction from wrapping below zero. Callers ask for at most 8
    // digits, which is what 32 bits can hold.
    if (at > text.size() || count > text.size() - at) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

// "%m/%d/%Y %H:%M:%S" of 1 January 1970 plus `seconds`, with no time-zone change.
std::string FormatDate(long long seconds) {
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division rounds toward zero, so a time before 1970 needs its day moved back. For -1 second,
    // days 0 and rest -1 become day -1 and 86399, shown as 12/31/1969 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char text[64];
    snprintf(text, sizeof text, "%02d/%02d/%04d %02lld:%02lld:%02lld", month, day, year, rest / 3600, rest / 60 % 60,
             rest % 60);
    return text;
}

void AppendLine(std::string& report, const char* format, const std::string& value) {
    std::string line(format);
    // The value is inserted as plain text, so a percent sign from the signature is not taken as a
    // format. Each format passed in must contain "%s", because replace throws when find has no
    // match.
    line.replace(line.find("%s"), 2, value);
    report += line;
}

}  // namespace

std::optional<std::string> DecodeSignature(const std::string& signature) {
    std::string report;
    std::size_t at = 0;
    char line[128];
    while (at < signature.size()) {
        const char id = signature[at];
        const std::size_t body = at + 1;
        std::uint32_t value = 0;
        std::size_t length = 1;
        switch (id) {
        case 'A':
        case 'C': {
            if (!ReadHex(signature, body, 8, value)) return std::nullopt;
            // The eight digits are a signed 32-bit count of seconds: FFFFFFFF is -1, one second
            // before 1970.
            const long long seconds = static_cast<std::int32_t>(value);
            AppendLine(report, id == 'A' ? "Measurement Date = %s\r\n" : "Creation Date = %s\r\n",
                       FormatDate(seconds));
            length = 9;
            break;
        }
        case 'E':
            if (!ReadHex(signature, body, 4, value)) return std::nullopt;
            // This date is a count of days, so "E0001" gives 01/02/1970 00:00:00. The product is
            // formed in 64 bits because FFFF days exceed 32 bits of seconds.
            AppendLine(report, "Expiration Date = %s\r\n", FormatDate(static_cast<long long>(value) * 86400));
            length = 5;
            break;
        case 'G':
        case 'V':
            if (body >= signature.size()) return std::nullopt;
            AppendLine(report, id == 'G' ? "Geometry = %s\r\n" : "Version = %s\r\n", signature.substr(body, 1));
            length = 2;
            break;
        case 'H':
        case 'J':
            if (!ReadHex(signature, body, 4, value)) return std::nullopt;
            report += id == 'H' ? "Vadaveda Gloss = " : "Transform Gloss = ";
            // The digits count thousandths: 04D2 is 1234 and prints as 1.234.
            report += FormatFixed(value / 1000.0, 3) + "\r\n";
            length = 5;
            break;
        case 'L':
        case 'M':
        case 'N':
        case 'R':
        case 'T': {
            // L and M have one length digit, the others two. The length is one less than the
            // number of characters that follow: "M3ABCD" holds the four characters ABCD.
            const std::size_t digits = id == 'L' || id == 'M' ? 1 : 2;
            if (!ReadHex(signature, body, digits, value)) return std::nullopt;
            std::size_t count = value;
            // The plaque identifier is never longer than seven characters, whatever
            // its length digit says.
            if (id == 'L' && count > 6) count = 6;
            const std::size_t text = body + digits;
            if (count + 1 > signature.size() - text) return std::nullopt;
            // The last character of a T field is stepped over but not shown: "T03ABCD" prints ABC
            // and still takes all 7 characters.
            const std::size_t shown = id == 'T' ? count : count + 1;
            const char* format = id == 'L'   ? "Cal Plaque ID = %s\r\n"
                                 : id == 'M' ? "Transform ID = %s\r\n"
                                 : id == 'N' ? "Instrument ID = %s\r\n"
                                 : id == 'R' ? "Server ID = %s\r\n"
                                             : "Tag Info = %s\r\n";
            AppendLine(report, format, signature.substr(text, shown));
            // Id, length digits and text. For L the limited count is used here too, so "L9" takes
            // seven characters of text and the next one is read as an id.
            length = 1 + digits + count + 1;
            break;
        }
        case 'P':
            if (signature.size() - body < 8) return std::nullopt;
            AppendLine(report, "Profile Engine = %s\r\n", signature.substr(body, 8));
            length = 9;
            break;
        case 'S':
            if (!ReadHex(signature, body, 1, value)) return std::nullopt;
            snprintf(line, sizeof line, "Status Code = %d\r\n", static_cast<int>(value));
            report += line;
            length = 2;
            break;
        case 'W': {
            std::uint32_t first = 0, middle = 0, last = 0;
            if (!ReadHex(signature, body, 2, first) || !ReadHex(signature, body + 2, 3, middle) ||
                !ReadHex(signature, body + 5, 3, last))
                return std::nullopt;
            // The signature stores step, end and start, and the line prints them in reverse:
            // "W0A2BC190" gives 400 to 700 (10nm).
            snprintf(line, sizeof line, "Wavelength Range = %d to %d (%dnm)\r\n", static_cast<int>(last),
                     static_cast<int>(middle), static_cast<int>(first));
            report += line;
            length = 9;
            break;
        }
        case 'X':
            if (signature.size() - body < 2) return std::nullopt;
            AppendLine(report, "CRC = %s\r\n", signature.substr(body, 2));
            length = 3;
            break;
        default:
            // The length stays 1, so an unknown id is reported alone and the character after it is
            // tried as the next id.
            report += "Unknown ID = ";
            report += id;
            report += "\r\n";
            break;
        }
        at += length;
    }
    return report;
}
