// The driver's vocabulary of settings, colour spaces and illuminant/observer pairs,
// and how the allowed lists of the instrument map to the flag strings of the
// settings file. Portable: no Windows header.
#pragma once

#include <string>

constexpr int kColorSpaceNameCount = 42;
constexpr int kColorSpaceKeywordCount = 26;
constexpr int kIllumObsNameCount = 24;

// Display names; a name's position is item C of the code and the instrument's
// ColorSpace number.
extern const char* const ColorSpaceNames[kColorSpaceNameCount];
// The instrument's words for its colour spaces; flag i of "AllowedColorSpaces".
extern const char* const ColorSpaceKeywords[kColorSpaceKeywordCount];
// Illuminant/observer pairs; position = item I, IllumObs, Metamerism numbers and
// flag i of "AllowedIllumObs"; also the words on the wire.
extern const char* const IllumObsNames[kIllumObsNameCount];

// Position of a display name among the 42, letter case ignored; 0 when it is none.
int ColorSpaceIndex(const char* name);
// Position of a pair among the 24 names, compared exactly; -1 when it is none.
int IllumObsIndex(const std::string& name);

// Settings by their number in the setting key map of CInstrument.
enum SettingIndex {
    kSettingConnectionMethod = 0,
    kSettingReadingMode = 1,
    kSettingMeasurementArea = 2,
    kSettingVadaveda = 3,
    kSettingTransform = 4,
    kSettingMeasurementMode = 5,
    kSettingSampleStorage = 6,
};

// One "0"/"1" per name: "1" when the payload, with a blank put in front, holds a blank
// followed by that name (so "MI" also matches "MI6172").
std::string AllowedFlags(const std::string& payload, const char* const* names, int count);
// The blank-separated names whose flag is "1" (missing flags count as "0"); `fallback`
// when none is.
std::string AllowedList(const std::string& flags, const char* const* names, int count,
                        const char* fallback);
// The instrument's colour-space list without the words that begin with "D" other than
// the four colour-difference keywords (each blank and such a word is removed).
std::string WithoutOtherDifferenceWords(const std::string& list);
