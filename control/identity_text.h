// How identification reads the instrument's answers: the "version" reply, the
// aperture, the model suffix, the transform list and the profiling dates.
//
// No Windows header here: the native build tests this file.
#pragma once

#include <ctime>
#include <string>

// The fields of "version <status> <family> <model> <label> <major.minor>.<build>".
// Fields that do not read keep the values they had.
struct VersionFields {
    std::string model;        // fourth word, at most 127 characters
    float version = 0.0f;     // the sixth word up to its second point
    int build = 0;            // the integer after that point
    std::string versionText;  // the sixth word whole, at most 99 characters
};
void ParseVersionReply(const std::string& reply, VersionFields& fields);

// First character upper case, the rest lower case.
std::string CapitalizeWord(const std::string& word);

// The second "_"-separated part of the reported model (empty parts skipped), "NA"
// when there is none.
std::string ModelSuffix(const std::string& reportedModel);

// "OFF" and, for each word of the payload whose first nine characters are not
// "Transform", ";" and the word.
std::string BuildTransformList(const std::string& payload);

// A profiling date answer "<word> <month>/<day>/<two-digit year>" as local midnight
// of 2000 + year. False when it does not read as three numbers, is no calendar date,
// or lies outside what the platform's time functions can represent.
bool ReadProfilingDate(const std::string& answer, std::time_t& localMidnight);

// "Expired" for 0 or fewer whole days from now to the expiration, "Expires Soon" for
// 1 to 7, else "OK". Whole days are the difference in seconds / 86,400, truncated.
std::string ProfilingStatusFor(std::time_t expiration, std::time_t now);

// "%Y-%m-%dT%H:%M:%S.0Z" in UTC.
std::string FormatUtcTimestamp(std::time_t moment);
