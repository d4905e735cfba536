/*
 * Shapes the text of single job source values: cutting to length, replacing blanks, splitting
 * lists.
 */
#include "jobs/job_values.h"

#include "base/text_util.h"

std::string CutItemValue(const std::string& value) {
    if (value.size() < 6) return value;
    std::string cut = value.substr(0, kJobTextLength);
    size_t slash = cut.rfind('\\');
    // A backslash at index 38 of 42 has three characters after it, so 38 remain.
    if (slash != std::string::npos && cut.size() - slash - 1 < 5) cut.erase(slash);
    return cut;
}

std::string BlanksToUnderscores(std::string text) {
    for (char& c : text)
        if (c == ' ') c = '_';
    return text;
}

std::vector<std::string> SplitList(const std::string& value) { return SplitString(value, ","); }
