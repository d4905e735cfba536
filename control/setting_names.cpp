/*
 * Holds the name tables and converts between names, positions, flag strings and word lists. A
 * name's position carries its meaning, so reordering a table changes what stored flags and numbers
 * stand for. AllowedFlags turns an instrument's list into one digit per name and AllowedList goes
 * back from digits to names; both must be given the same table for the result to make sense.
 * WithoutOtherDifferenceWords prepares an instrument's list for comparison with what AllowedList
 * returns.
 */
#include "control/setting_names.h"

#include <cstring>
#include <map>

#include "base/text_util.h"

const char* const ColorSpaceNames[kColorSpaceNameCount] = {
    "Pass/Fail", "L*a*b*",     "L*C*h",     "XYZ",        "Yxy",          "L*u*v*",
    "Lab",       "Reflectance", "Munsell",  "Gray Scale", "YI98",         "YI73",
    "YI1925",    "WI98",       "WI73",      "WI Berger",  "WI Hunter",    "WI Stensby",
    "WI Taube",  "MI",         "MI6172",    "Gloss",      "dL*a*b*",      "dL*C*H",
    "dE*",       "dEcmc",      "dE00",      "dE94",       "dXYZ",         "dYxy",
    "dL*u*v*",   "dLab",       "dReflectance", "dYI98",   "dYI73",        "dYI1925",
    "dWI98",     "dWI73",      "dWI Berger", "dWI Hunter", "dWI Stensby", "dWI Taube",
};

// Runs in step with ColorSpaceNames up to DELAB at 22 and differs after that: DECMC is 23 here,
// while dEcmc is 25 there.
const char* const ColorSpaceKeywords[kColorSpaceKeywordCount] = {
    "PASS/FAIL", "LAB",      "LCH",      "XYZ",       "YXY",     "LUV",    "HUNTERLAB",
    "REFL",      "MUNSELL",  "GRAYSCALE", "YI98",     "YI73",    "YI25",   "WI98",
    "WI73",      "WIBERGER", "WIHUNTER", "WISTENSBY", "WITAUBE", "MI",     "MI6172",
    "GLOSS",     "DELAB",    "DECMC",    "DE2000",    "DE94",
};

// The /2 names have even positions and the /10 names odd ones: D65/2 is 8 and D65/10 is 9.
const char* const IllumObsNames[kIllumObsNameCount] = {
    "A/2",   "A/10",   "C/2",   "C/10",   "D50/2",  "D50/10", "D55/2",  "D55/10",
    "D65/2", "D65/10", "D75/2", "D75/10", "F2/2",   "F2/10",  "F7/2",   "F7/10",
    "F8/2",  "F8/10",  "F10/2", "F10/10", "F11/2",  "F11/10", "F12/2",  "F12/10",
};

int ColorSpaceIndex(const char* name) {
    // Built on first use (thread-safe static) and kept until unload. No two of the
    // names differ in case alone, so lower-cased keys are unique.
    static const std::map<std::string, int> index = [] {
        std::map<std::string, int> map;
        for (int i = 0; i < kColorSpaceNameCount; ++i) map[ToLower(ColorSpaceNames[i])] = i;
        return map;
    }();
    // 0 is also the position of "Pass/Fail", so the result alone does not tell that name from null
    // or an unknown one.
    if (!name) return 0;
    auto it = index.find(ToLower(name));
    return it == index.end() ? 0 : it->second;
}

int IllumObsIndex(const std::string& name) {
    for (int i = 0; i < kIllumObsNameCount; ++i)
        if (name == IllumObsNames[i]) return i;
    return -1;
}

// With the colour-space keywords, "LAB LCH" sets flags 1 and 2 and gives "011" followed by 23
// zeros.
std::string AllowedFlags(const std::string& payload, const char* const* names, int count) {
    const std::string text = " " + payload;
    std::string flags;
    for (int i = 0; i < count; ++i)
        flags += text.find(std::string(" ") + names[i]) != std::string::npos ? '1' : '0';
    return flags;
}

std::string AllowedList(const std::string& flags, const char* const* names, int count,
                        const char* fallback) {
    std::string list;
    for (int i = 0; i < count && i < static_cast<int>(flags.size()); ++i) {
        if (flags[i] != '1') continue;
        if (!list.empty()) list += ' ';
        list += names[i];
    }
    return list.empty() ? fallback : list;
}

// "LAB DXYZ DELAB" becomes "LAB DELAB". A word at the very start has no blank before it, so it
// stays whatever its first letter.
std::string WithoutOtherDifferenceWords(const std::string& list) {
    static const char* const kKept[] = {"DELAB", "DECMC", "DE2000", "DE94"};
    std::string text = list;
    std::size_t pos = 0;
    while ((pos = text.find(" D", pos)) != std::string::npos) {
        std::size_t end = text.find(' ', pos + 1);
        const std::string word = text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
        bool kept = false;
        for (const char* k : kKept) kept = kept || word == k;
        if (kept) {
            // Steps past this blank; otherwise the search would find the same kept word again and
            // never end.
            pos += 1;
        } else {
            // The position stays, because the blank before the next word has moved into it.
            text.erase(pos, 1 + word.size());
        }
    }
    return text;
}
