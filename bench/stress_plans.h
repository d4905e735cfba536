// The stress program's fault plans, and which replies a command may get under them.
// No Windows header: the native tests check the check.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace stress {

// What the simulator is told to do, armed again every `everyMs` for the next command
// of whichever thread sends one. Faults that cost a time-out or a reconnect come
// seldom enough that connects still get through between them.
struct Plan {
    const char* name;
    const char* request;  // a control line; null for none
    double everyMs;
    // Bytes its short length fields cut from the reply they frame; 0 when the plan
    // leaves length fields alone.
    std::size_t lengthCut = 0;
};
inline constexpr Plan kPlans[] = {
    {"clean", nullptr, 0},
    {"split", "fault chunk=3 gap=2", 500},
    {"delay", "fault delay=400", 500},
    {"busy", "busy match=SerialNum* wait=50 total=3000 polls=2 times=1", 500},
    {"badstart", "fault badstart", 3000},
    {"empty", "fault empty", 3000},
    {"noreply", "fault noreply", 5000},
    {"drop", "fault drop", 5000},
    {"badlength", "fault badlength=-2", 3000, 2},
    {"late", "fault delay=3500", 5000},
    {"twice", "fault twice", 3000},
};
inline constexpr std::size_t kPlanCount = sizeof kPlans / sizeof kPlans[0];

// The index in kPlans of the plan of this name, or -1.
inline int PlanIndex(const std::string& name) {
    for (std::size_t i = 0; i < kPlanCount; ++i)
        if (name == kPlans[i].name) return static_cast<int>(i);
    return -1;
}

// A plan's short length field cuts the reply it frames; a frame has no checksum to
// show it, so such a reply is the right one cut short. It is taken only for a command
// under way while such a plan was current: runPlans holds the index in kPlans of the
// plan of each slot of the run, and the command was under way from firstSlot, read
// before the call, to lastSlot, current once it returned, since it went out somewhere
// in between (after a wait for the port, maybe) and such a plan's fault is cleared
// when the plan ends. Under any other plan a cut reply is a mismatch. What must never
// happen is that the bytes left behind, or any other reply, answer a command.
inline bool SameOrCut(const std::string& expected, const std::string& got, const std::vector<int>& runPlans,
                      std::size_t firstSlot, std::size_t lastSlot) {
    if (got == expected) return true;
    for (std::size_t slot = firstSlot; slot <= lastSlot && slot < runPlans.size(); ++slot) {
        const std::size_t cut = kPlans[runPlans[slot]].lengthCut;
        if (cut != 0 && got.size() + cut == expected.size() && expected.compare(0, got.size(), got) == 0)
            return true;
    }
    return false;
}

}  // namespace stress
