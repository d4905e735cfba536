// The settings names against what the instrument and the settings file hold: the
// allowed lists, their flag strings and the colour-space names a host gives.
#include "control/setting_names.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const int index = ColorSpaceIndex(text.c_str());
    fuzz::Check(index >= 0 && index < kColorSpaceNameCount, "a colour-space index outside the names");

    const struct {
        const char* const* names;
        int count;
    } vocabularies[] = {{ColorSpaceKeywords, kColorSpaceKeywordCount}, {IllumObsNames, kIllumObsNameCount}};
    for (const auto& v : vocabularies) {
        const std::string flags = AllowedFlags(text, v.names, v.count);
        fuzz::Check(flags.size() == static_cast<std::size_t>(v.count), "one flag per name");
        AllowedList(flags, v.names, v.count, "none");
        // The settings file's flag string may be anything.
        fuzz::Check(!AllowedList(text, v.names, v.count, "none").empty(), "an empty allowed list");
    }
    const std::string kept = WithoutOtherDifferenceWords(text);
    fuzz::Check(kept.size() <= text.size(), "removing words made the list longer");
    return 0;
}
