// The configuration code as it comes from a host, the settings file or the
// instrument: parse, merge with another code for every model form, format again,
// and the item and reply numbers read along the way.
#include "control/config_code.h"
#include "control/meas_attributes.h"
#include "fuzz_input.h"

namespace {

bool InRangeOrAbsent(const std::string& code) {
    ConfigItems items;
    ParseConfigCode(code, items);
    const int values[] = {items.A, items.S, items.M, items.B, items.T, items.P,
                          items.C, items.I, items.H, items.U, items.N};
    for (int v : values)
        if (v < -1 || v > 41) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // First line: the code; second line: the other code it is merged with.
    const std::vector<std::string> parts = fuzz::Lines(data, size, 2);
    const std::string& code = parts[0];
    const std::string& other = parts[1];

    ConfigItems items;
    ParseConfigCode(code, items);
    for (int model : {0, 128, 134, 185, 197, 497}) {
        FormatConfigCode(model, items);
        ConfigCode merged = code;
        MergeConfigCode(model, merged, other.c_str());
        fuzz::Check(merged.size() <= kMaxConfigCodeLength, "a merged code longer than a code may be");
        fuzz::Check(InRangeOrAbsent(merged), "a merged item outside its range");
        ConfigCode again = merged;
        MergeConfigCode(model, again, nullptr);
        fuzz::Check(again == merged, "merging a merged code changed it");
    }

    ConfigItemValue(code);
    TriggerModeToInstrument(TriggerModeFromInstrument(ReplyNumber(other)));
    TriggerText(code);
    return 0;
}
