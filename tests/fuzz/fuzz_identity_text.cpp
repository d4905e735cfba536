// What identification reads from the instrument: the "version" reply, the reported
// model, the transform list and the profiling dates.
#include "control/identity_text.h"
#include "control/model_profile.h"
#include "fuzz_input.h"

// Feeds the same bytes to each identification reader as if they were its reply. ParseVersionReply
// has to run first among the model helpers, since the model it fills in is passed on to them next
// to the raw answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);

    VersionFields fields;
    ParseVersionReply(answer, fields);
    fuzz::Check(fields.model.size() <= 127 && fields.versionText.size() <= 99, "a version field over its limit");

    FamilyModelCode(answer);
    FamilyModelCode(fields.model);
    ModelSuffix(fields.model);
    CapitalizeWord(fields.model);
    const std::string list = BuildTransformList(answer);
    fuzz::Check(list.compare(0, 3, "OFF") == 0, "a transform list without OFF");

    std::time_t midnight = 0;
    if (ReadProfilingDate(answer, midnight)) {
        ProfilingStatusFor(midnight, 0);
        // Swapping the arguments tests the date on both sides of the other time.
        ProfilingStatusFor(0, midnight);
        fuzz::Check(!FormatUtcTimestamp(midnight).empty(), "a read date that cannot be written");
    }
    return 0;
}
