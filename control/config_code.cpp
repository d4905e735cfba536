#include "control/config_code.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "control/model_profile.h"

namespace {

// One row per item; the member pointer lets parsing, range checks and formatting share the table
// instead of a switch over letters.
struct ItemRule {
    char letter;
    int ConfigItems::*value;
    int low, high, fallback;
};

// The longest form's order, with the ranges and defaults that a merge enforces.
const ItemRule kRules[] = {
    {'M', &ConfigItems::M, 0, 1, 0},  {'A', &ConfigItems::A, 1, kMaxAverage, 1},
    {'S', &ConfigItems::S, 0, 1, 0},  {'B', &ConfigItems::B, 0, 2, 0},
    {'T', &ConfigItems::T, 0, 3, 0},  {'P', &ConfigItems::P, 0, 3, 2},
    {'C', &ConfigItems::C, 0, 41, 1}, {'I', &ConfigItems::I, 0, 16, 9},
    {'H', &ConfigItems::H, 0, 1, 0},  {'U', &ConfigItems::U, 0, 3, 0},
    {'N', &ConfigItems::N, 0, 1, 1},
};

const ItemRule* RuleFor(char letter) {
    for (const ItemRule& rule : kRules)
        if (rule.letter == letter) return &rule;
    return nullptr;
}

// An optional sign and the digits that follow; 0 without digits. Saturates instead of
// overflowing, so a huge value still lands outside every range.
int LeadingNumber(const std::string& text, std::size_t pos) {
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        // Once past INT_MAX the value stops growing but the digits are still consumed. The last
        // step stays near ten times INT_MAX, which long long holds, and the clamp below brings it
        // back to int.
        if (value <= INT_MAX) value = value * 10 + (text[pos] - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

ConfigCode FormatConfigCode(int modelCode, const ConfigItems& items) {
    const char* letters = ModelConfigLetters(modelCode);
    ConfigCode code;
    for (const char* p = letters; *p; ++p) {
        if (!code.empty()) code += '.';
        code += *p;
        // The lookup result is used unchecked, so each letter in a model's form needs a row in
        // kRules.
        code += std::to_string(items.*(RuleFor(*p)->value));
    }
    return code;
}

void ParseConfigCode(const std::string& code, ConfigItems& items) {
    const std::string text = code.substr(0, kMaxConfigCodeLength);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            // Unknown letters and empty items are skipped, and a repeated letter keeps its last
            // value. A letter without digits stores 0, not -1: "A" gives 0, which a merge then
            // turns into the default 1.
            if (const ItemRule* rule = RuleFor(text[start]))
                items.*(rule->value) = LeadingNumber(text.substr(start, end - start), 1);
        }
        start = end + 1;
    }
}

void MergeConfigCode(int modelCode, ConfigCode& code, const char* other) {
    ConfigItems items;
    if (other) ParseConfigCode(other, items);
    // Parsed second so that it overwrites. An out-of-range value here does not fall back to the
    // other code: with "B2" in `other` and "B7" in `code`, B becomes 7 and then the default 0, not
    // 2.
    ParseConfigCode(code, items);
    for (const ItemRule& rule : kRules) {
        int& value = items.*(rule.value);
        if (value < rule.low || value > rule.high) value = rule.fallback;
    }
    code = FormatConfigCode(modelCode, items);
}

int ConfigItemValue(const std::string& item) {
    // The two characters are cut first: a scan with a width would skip blanks and
    // then read two digits beyond them.
    int value = 0;
    if (item.size() < 2 || std::sscanf(item.substr(1, 2).c_str(), "%d", &value) != 1) return 0;
    return value;
}

// Shifts the modes by one, with 3 wrapping to 0. TriggerModeFromInstrument is the exact inverse,
// so the two tables must change together.
int TriggerModeToInstrument(int itemT) {
    switch (itemT) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 0;
    default: return itemT;
    }
}

int TriggerModeFromInstrument(int instrumentValue) {
    switch (instrumentValue) {
    case 0: return 3;
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return instrumentValue;
    }
}

// Parsed as long long so that a number too big for int is clamped rather than wrapped:
// "5000000000" gives INT_MAX.
int ReplyNumber(const std::string& payload) {
    long long value = std::strtoll(payload.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}
