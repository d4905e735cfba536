/*
 * Converts the instrument's reply texts into the values that identification stores, keeping no
 * state between calls. Input that does not read gives a fallback text or false, or leaves the
 * caller's fields as they were. A profiling date takes two steps: ReadProfilingDate turns the
 * answer into a time_t, which ProfilingStatusFor then weighs against the current time and
 * FormatUtcTimestamp prints.
 */
#include "control/identity_text.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "base/text_util.h"

namespace {


std::vector<std::string> BlankWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        const std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // Trailing blanks leave i at start, so they add no empty word and the word positions stay
        // true.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

void ParseVersionReply(const std::string& reply, VersionFields& fields) {
    // Word by word, as "%*s %*s %*s %s %*s %f.%d" would read the reply, but a word
    // longer than its limit is cut instead of spilling into the next field.
    const std::vector<std::string> words = BlankWords(reply);
    if (words.size() < 4) return;
    fields.model = words[3].substr(0, 127);
    if (words.size() < 6) return;
    fields.versionText = words[5].substr(0, 99);
    float version = 0.0f;
    int build = 0;
    // The float stops at the second point: "1.02.345" gives version 1.02 and build 345, while
    // "1.02" reads one value and the build stays.
    const int read = std::sscanf(words[5].c_str(), "%f.%d", &version, &build);
    if (read >= 1) fields.version = version;
    if (read >= 2) fields.build = build;
}

std::string CapitalizeWord(const std::string& word) {
    if (word.empty()) return word;
    return ToUpper(word.substr(0, 1)) + ToLower(word.substr(1));
}

std::string ModelSuffix(const std::string& reportedModel) {
    const std::vector<std::string> parts = SplitString(reportedModel, "_");
    return parts.size() >= 2 ? parts[1] : std::string("NA");
}

std::string BuildTransformList(const std::string& payload) {
    std::string list = "OFF";
    std::size_t i = 0;
    while (i < payload.size()) {
        while (i < payload.size() && payload[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < payload.size() && payload[i] != ' ') ++i;
        if (i == start) break;
        const std::string word = payload.substr(start, i - start);
        // A word shorter than nine characters never equals the prefix, so "Transform1 Lab" gives
        // "OFF;Lab".
        if (word.compare(0, 9, "Transform") != 0) list += ";" + word;
    }
    return list;
}

bool ReadProfilingDate(const std::string& answer, std::time_t& localMidnight) {
    int month = 0, day = 0, year = 0;
    if (std::sscanf(answer.c_str(), "%*s %d/%d/%d", &month, &day, &year) != 3) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || year > 99) return false;
    std::tm date = {};
    date.tm_year = 2000 + year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    // Lets mktime decide whether daylight saving applies; a fixed 0 would put summer dates an hour
    // off midnight.
    date.tm_isdst = -1;
    // mktime normalises its argument in place, so the asked date is copied first for the
    // comparison below.
    const std::tm asked = date;
    const std::time_t moment = std::mktime(&date);
    if (moment == static_cast<std::time_t>(-1)) return false;
    // mktime rolls a 31st of a short month into the next month; that is no date.
    if (date.tm_mon != asked.tm_mon || date.tm_mday != asked.tm_mday) return false;
    localMidnight = moment;
    return true;
}

std::string ProfilingStatusFor(std::time_t expiration, std::time_t now) {
    // Division truncates toward zero: 86,399 seconds left count as 0 days, already "Expired", and
    // 7 days 23 hours as 7.
    const long long days = static_cast<long long>(std::difftime(expiration, now)) / 86400;
    if (days <= 0) return "Expired";
    if (days <= 7) return "Expires Soon";
    return "OK";
}

// A local midnight east of Greenwich prints as the previous day: at UTC+2, 5 March becomes 4 March
// 22:00.
std::string FormatUtcTimestamp(std::time_t moment) {
    std::tm utc = {};
#ifdef _WIN32
    if (gmtime_s(&utc, &moment) != 0) return std::string();
#else
    if (!gmtime_r(&moment, &utc)) return std::string();
#endif
    char text[64];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.0Z", &utc) == 0) return std::string();
    return text;
}
