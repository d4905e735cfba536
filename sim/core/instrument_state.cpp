/*
 * Gives the simulated instrument its starting values and lets callers read and change them as text
 * under named keys. A table built once pairs each key with a setter and a getter that receive the
 * state as an argument, so one table serves every instrument. SetStateValue and GetStateValue
 * first handle names with the parameter prefix, which go to the params map, and look up the rest
 * in the table. Nothing here takes a lock; Instrument calls these functions while holding its own.
 */
#include "sim/core/instrument_state.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "sim/core/text_util.h"

namespace sim {

namespace {

// Parameters the driver reads and writes while it connects and configures.
const char* const kDefaultParams[][2] = {
    {"MeasAverageNum", "1"}, {"AllowSampleStore", "0"}, {"VolumeLevel", "2"},
    {"MeasTriggerMode", "2"}, {"PowerManagement", "0"}, {"ColorSpace", "1"},
    {"IllumObs", "9"}, {"Handedness", "0"}, {"Metamerism1", "0"},
    {"Metamerism2", "4"}, {"UseExtendedRefls", "0"}, {"MeasLampMode", "0"}, {"AllowStdAuto", "0"}, {"Average", "1"},
    {"UVSetting", "0"},
};

// A smooth curve rising from blue to red; SPEX a little below SPIN.
Spectrum DefaultSpectrum(double offset) {
    Spectrum values{};
    // With offset 0 the values run from 20.0 to 65.0, and with offset 2 from 18.0 to 63.0.
    for (int i = 0; i < kWavelengths; ++i) values[i] = 20.0 + 1.5 * i - offset;
    return values;
}

// An unknown word leaves value untouched. BoolKey passes the state's own member here, so a refused
// setting keeps the old one.
bool ParseBool(const std::string& text, bool& value) {
    std::string t = ToLower(text);
    if (t == "1" || t == "true" || t == "yes" || t == "on") value = true;
    else if (t == "0" || t == "false" || t == "no" || t == "off") value = false;
    else return false;
    return true;
}

bool ParseSpectrum(const std::string& text, Spectrum& values) {
    std::vector<std::string> words = SplitWords(text);
    // The loop below indexes one word per wavelength, so the count has to match exactly.
    if (words.size() != static_cast<std::size_t>(kWavelengths)) return false;
    for (int i = 0; i < kWavelengths; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(words[i].c_str(), &end);
        // strtod stops at the first character it can't use, so a word such as "12.5x" is refused
        // because text remains after the number.
        if (!end || *end) return false;
    }
    return true;
}

// An empty set marks a read-only key. get must be filled in, because GetStateValue calls it
// without a check.
struct Key {
    const char* name;
    std::function<bool(InstrumentState&, const std::string&)> set;
    std::function<std::string(const InstrumentState&)> get;
};

// member is a generic lambda returning a reference, so the same one serves the setter on a mutable
// state and the getter on a const one. Its "-> auto&" is essential: without it the lambda would
// return a copy and the assignment would not reach the state. Any text is accepted, even an empty
// one.
template <class Member>
Key TextKey(const char* name, Member member) {
    return Key{name,
               [member](InstrumentState& s, const std::string& v) { member(s) = v; return true; },
               [member](const InstrumentState& s) { return member(s); }};
}

// The value reads back as 1 or 0 whichever word set it, so "yes" comes back as "1".
template <class Member>
Key BoolKey(const char* name, Member member) {
    return Key{name,
               [member](InstrumentState& s, const std::string& v) { return ParseBool(v, member(s)); },
               [member](const InstrumentState& s) {
                   return std::string(member(s) ? "1" : "0");
               }};
}

template <class Member>
Key IntKey(const char* name, Member member) {
    return Key{name,
               [member](InstrumentState& s, const std::string& v) {
                   long long n = 0;
                   // The bounds are those of int, to suit the narrowing cast that follows.
                   if (!ParseIntInRange(v, INT_MIN, INT_MAX, n, 0)) return false;
                   member(s) = static_cast<int>(n);
                   return true;
               },
               [member](const InstrumentState& s) {
                   return std::to_string(member(s));
               }};
}

// set picks the spectrum within measurement.next, and the array holds just 0 and 1. Setting it
// affects the next measurement, not the last one, which changes when next is copied over it.
// Reading gives four decimals, so 12.34567 comes back as 12.3457.
Key SpectrumKey(const char* name, int set) {
    return Key{name,
               [set](InstrumentState& s, const std::string& v) {
                   return ParseSpectrum(v, s.measurement.next[set]);
               },
               [set](const InstrumentState& s) { return FormatSpectrum(s.measurement.next[set]); }};
}

// Built on the first call and constant from then on, so the pointers FindKey returns stay valid.
// The order here is also the order StateKeys lists. A new entry needs a getter, and nullptr as its
// setter if it may only be read.
const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        TextKey("family", [](auto& s) -> auto& { return s.identity.family; }),
        TextKey("model", [](auto& s) -> auto& { return s.identity.model; }),
        TextKey("label", [](auto& s) -> auto& { return s.identity.label; }),
        TextKey("firmware", [](auto& s) -> auto& { return s.identity.firmware; }),
        TextKey("serial", [](auto& s) -> auto& { return s.identity.serial; }),
        TextKey("calserial", [](auto& s) -> auto& { return s.identity.calSerial; }),
        TextKey("name", [](auto& s) -> auto& { return s.identity.name; }),
        TextKey("aperture", [](auto& s) -> auto& { return s.identity.aperture; }),
        TextKey("bluetooth", [](auto& s) -> auto& { return s.identity.bluetoothAllowed; }),
        TextKey("screen", [](auto& s) -> auto& { return s.screen.name; }),
        IntKey("screen.number", [](auto& s) -> auto& { return s.screen.number; }),
        IntKey("files.pagesize", [](auto& s) -> auto& { return s.files.pageSize; }),
        Key{"files.formats", nullptr,
            [](const InstrumentState& s) { return std::to_string(s.files.formats); }},
        BoolKey("calibrated", [](auto& s) -> auto& { return s.calibration.calibrated; }),
        IntKey("cal.status", [](auto& s) -> auto& { return s.calibration.neededStatus; }),
        TextKey("cal.steps", [](auto& s) -> auto& { return s.calibration.neededSteps; }),
        IntKey("cal.start", [](auto& s) -> auto& { return s.calibration.startStatus; }),
        IntKey("cal.polls", [](auto& s) -> auto& { return s.calibration.pendingPolls; }),
        IntKey("cal.done", [](auto& s) -> auto& { return s.calibration.doneStatus; }),
        Key{"cal.pending", nullptr, [](const InstrumentState& s) { return s.calibration.pending; }},
        Key{"cal.stepcount", nullptr,
            [](const InstrumentState& s) { return std::to_string(s.calibration.steps); }},
        BoolKey("profiling.loaded", [](auto& s) -> auto& { return s.profiling.loaded; }),
        BoolKey("profiling.enabled", [](auto& s) -> auto& { return s.profiling.enabled; }),
        BoolKey("profiling.expired", [](auto& s) -> auto& { return s.profiling.expired; }),
        TextKey("profiling.expiration", [](auto& s) -> auto& { return s.profiling.expiration; }),
        TextKey("profiling.created", [](auto& s) -> auto& { return s.profiling.created; }),
        Key{"transforms",
            [](InstrumentState& s, const std::string& v) { s.transforms = SplitWords(v); return true; },
            [](const InstrumentState& s) { return JoinWords(s.transforms); }},
        TextKey("transform", [](auto& s) -> auto& { return s.transform; }),
        TextKey("colorspaces", [](auto& s) -> auto& { return s.allowedColorSpaces; }),
        TextKey("illumobs", [](auto& s) -> auto& { return s.allowedIllumObs; }),
        SpectrumKey("spin", 0),
        SpectrumKey("spex", 1),
        Key{"measurements", nullptr,
            [](const InstrumentState& s) { return std::to_string(s.measurement.taken); }},
        Key{"modelconfig.stores", nullptr,
            [](const InstrumentState& s) { return std::to_string(s.modelConfigStores); }},
        TextKey("signature", [](auto& s) -> auto& { return s.profileUpload.signature; }),
        Key{"images", nullptr, [](const InstrumentState& s) { return std::to_string(s.stored.images); }},
        Key{"profile.stores", nullptr,
            [](const InstrumentState& s) { return std::to_string(s.profileUpload.stores); }},
        IntKey("display.blocks", [](auto& s) -> auto& { return s.display.blocks; }),
        Key{"display.pixels",
            [](InstrumentState& s, const std::string& v) {
                long long n = 0;
                // The limit is four full screens, 4 * 240 * 320 = 307200 pixels, which leaves room
                // to test pictures that run past the display.
                if (!ParseInt(v, n) || n < 0 || n > 4 * Display::kWidth * Display::kHeight) return false;
                s.display.pixels = static_cast<long>(n);
                return true;
            },
            [](const InstrumentState& s) { return std::to_string(s.display.pixels); }},
        Key{"standards.locked",
            [](InstrumentState& s, const std::string& v) { s.lockedStandards = SplitWords(v); return true; },
            [](const InstrumentState& s) { return JoinWords(s.lockedStandards); }},
    };
    return keys;
}

// Returns null for an unknown key. Names are compared without regard to case, so two entries
// differing only in case would hide the later one.
const Key* FindKey(const std::string& key) {
    for (const Key& k : Keys())
        if (EqualsNoCase(k.name, key)) return &k;
    return nullptr;
}

// Must stay lower case, since it is compared with lower-cased keys.
const std::string kParamPrefix = "param.";

}  // namespace

// Only measurement.next gets curves; measurement.last stays all zeros until a measurement is
// taken.
InstrumentState::InstrumentState() {
    for (const auto& param : kDefaultParams) SetParam(param[0], param[1]);
    transforms = {"Paint", "Plastic"};
    measurement.next = {DefaultSpectrum(0.0), DefaultSpectrum(2.0)};
}

// The pointer leads into the map and stays valid while other parameters are added, until this
// entry is erased or the whole state is replaced.
Param* InstrumentState::FindParam(const std::string& name) {
    auto it = params.find(ToLower(name));
    return it == params.end() ? nullptr : &it->second;
}

void InstrumentState::SetParam(const std::string& name, const std::string& value) {
    Param& param = params[ToLower(name)];
    // A new entry has an empty name, so the first spelling is kept. Setting "measlampmode" later
    // changes the value but still shows "MeasLampMode".
    if (param.name.empty()) param.name = name;
    param.value = value;
}

// Writes to error only on failure. A parameter name not seen before is created rather than
// refused, while other keys must be in the table.
bool SetStateValue(InstrumentState& state, const std::string& key, const std::string& value,
                   std::string& error) {
    // The size check sends a bare "param." on to the table, where it fails as an unknown key
    // instead of creating a nameless parameter.
    if (ToLower(key).compare(0, kParamPrefix.size(), kParamPrefix) == 0 && key.size() > kParamPrefix.size()) {
        state.SetParam(key.substr(kParamPrefix.size()), value);
        return true;
    }
    const Key* k = FindKey(key);
    if (!k) {
        error = "unknown key " + key;
        return false;
    }
    // Has to come before the call below, because calling an empty std::function throws.
    if (!k->set) {
        error = key + " is read-only";
        return false;
    }
    if (!k->set(state, value)) {
        error = "bad value for " + key;
        return false;
    }
    return true;
}

// An empty optional means the key or parameter doesn't exist, which differs from one whose value
// is an empty string. Looking up a parameter never creates it.
std::optional<std::string> GetStateValue(const InstrumentState& state, const std::string& key) {
    if (ToLower(key).compare(0, kParamPrefix.size(), kParamPrefix) == 0) {
        auto it = state.params.find(ToLower(key.substr(kParamPrefix.size())));
        if (it == state.params.end()) return std::nullopt;
        return it->second.value;
    }
    const Key* k = FindKey(key);
    if (!k) return std::nullopt;
    return k->get(state);
}

// Red is the column, green the low byte of the row, and blue steps up every 256 rows, which tells
// apart rows with equal green. Pixel 61445 is column 5 of row 256, giving 5, 0 and 0x80; row 0 has
// the same green but blue 0x40.
std::array<unsigned char, 3> DisplayPixel(long p) {
    const long x = p % Display::kWidth;
    const long y = p / Display::kWidth;
    return {static_cast<unsigned char>(x), static_cast<unsigned char>(y & 0xFF),
            static_cast<unsigned char>(0x40 + (y >> 8) * 0x40)};
}

std::vector<std::string> StateKeys() {
    std::vector<std::string> names;
    for (const Key& k : Keys()) names.push_back(k.name);
    // Stands for all parameters at once; it is a pattern for the reader, not a key of the table.
    names.push_back(kParamPrefix + "<Name>");
    return names;
}

std::string FormatSpectrum(const Spectrum& values) {
    std::string text;
    for (int i = 0; i < kWavelengths; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%.4f", values[i]);
        if (i) text += ' ';
        text += number;
    }
    return text;
}

}  // namespace sim
