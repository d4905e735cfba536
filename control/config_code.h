// The configuration code: the driver's compact text of the instrument parameters a
// user may choose, items "<letter><decimal>" joined by "." ("M0.B2.T1.N0").
// Portable: no Windows header, no global state; the model code is passed in.
#pragma once

#include <string>

using ConfigCode = std::string;

// The most readings item A averages.
constexpr int kMaxAverage = 8;

// The eleven items while a code is taken apart; -1 marks an item that is not present.
struct ConfigItems {
    int A = -1;  // readings averaged, 1..kMaxAverage
    int S = -1;  // sample storage, 0..1
    int M = -1;  // connection kind (1 Bluetooth), 0..1, driver side only
    int B = -1;  // beeper volume, 0..2
    int T = -1;  // reading mode, 0..3 (see TriggerModeToInstrument)
    int P = -1;  // power management, 0..3
    int C = -1;  // colour space, 0..41
    int I = -1;  // illuminant/observer, 0..16
    int H = -1;  // handedness, 0..1
    int U = -1;  // measurement (lamp) mode, 0..3
    int N = -1;  // profiling switch, 0..1
};

constexpr std::size_t kMaxConfigCodeLength = 99;

// The code of the model in its own form; items the form lacks are dropped, a
// negative value keeps its minus sign. Empty for a model code without a form.
ConfigCode FormatConfigCode(int modelCode, const ConfigItems& items);

// Reads the letters present in `code` into `items`; the others keep their value.
// Only the first 99 characters are read.
void ParseConfigCode(const std::string& code, ConfigItems& items);

// Replaces `code` by the merged code of the model: `other` (may be null) is read
// first, then `code`, so code's items win; every value outside its range, -1 included,
// becomes that item's default.
void MergeConfigCode(int modelCode, ConfigCode& code, const char* other);

// The value of one item of a code being applied: the decimal number in at most the
// two characters after the letter (so "C100" gives 10); 0 when there is none.
int ConfigItemValue(const std::string& item);

// Reading mode item T <-> the instrument's MeasTriggerMode. Values outside 0..3 pass
// unchanged.
int TriggerModeToInstrument(int itemT);
int TriggerModeFromInstrument(int instrumentValue);

// The decimal number at the start of a reply's payload (blanks before it skipped);
// 0 when there is none.
int ReplyNumber(const std::string& payload);
