// The stress program's check of a reply: a reply cut short by a wrong length field is
// the right one only for a command under way while a plan that cuts was current.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/stress_plans.h"

namespace {

const std::string kReply = "SerialNum 0x0 SN-STRESS-0042";

// The slots of a run, by the names of their plans ("clean,badlength").
std::vector<int> Slots(const std::string& names) {
    std::vector<int> run;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        const int index = stress::PlanIndex(names.substr(start, end - start));
        EXPECT_GE(index, 0) << names;
        run.push_back(index);
        start = end + 1;
    }
    return run;
}

std::string Cut(std::size_t bytes) { return kReply.substr(0, kReply.size() - bytes); }

}  // namespace

TEST(StressCheck, ACutReplyPassesOnlyWhileACuttingPlanWasCurrent) {
    const struct {
        const char* run;
        std::size_t first, last;  // the slots current at the call and at its return
        std::string got;
        bool passes;
    } cases[] = {
        {"badlength", 0, 0, Cut(2), true},
        // The command may have gone out after a wait for the port, once the plan began...
        {"clean,badlength", 0, 1, Cut(2), true},
        // ... or before the plan's armed fault was cleared at its end.
        {"badlength,clean", 0, 1, Cut(2), true},
        {"clean,badlength,delay", 0, 2, Cut(2), true},
        {"clean,badlength", 0, 0, Cut(2), false},
        {"badlength,clean", 1, 1, Cut(2), false},
        {"clean,delay", 0, 1, Cut(2), false},
        {"split,badlength,twice", 2, 2, Cut(2), false},
        // Only the plan's own cut, of the reply itself.
        {"badlength", 0, 0, Cut(1), false},
        {"badlength", 0, 0, Cut(3), false},
        {"badlength", 0, 0, "SerialNum 0x0 C7654321000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.run) + " " + std::to_string(c.first) + ".." + std::to_string(c.last) + ": " + c.got);
        EXPECT_EQ(stress::SameOrCut(kReply, c.got, Slots(c.run), c.first, c.last), c.passes);
    }
}

// Under every plan the whole reply passes and any other reply is a mismatch; a cut
// one passes only under a plan whose request shortens length fields by that much.
TEST(StressCheck, EveryPlanTakesTheReplyAndNoOther) {
    for (std::size_t i = 0; i < stress::kPlanCount; ++i) {
        const stress::Plan& plan = stress::kPlans[i];
        SCOPED_TRACE(plan.name);
        const char* delta = plan.request ? std::strstr(plan.request, "badlength=") : nullptr;
        EXPECT_EQ(plan.lengthCut, delta ? static_cast<std::size_t>(-std::atoi(delta + 10)) : 0u);
        const std::vector<int> run = {static_cast<int>(i)};
        EXPECT_TRUE(stress::SameOrCut(kReply, kReply, run, 0, 0));
        EXPECT_FALSE(stress::SameOrCut(kReply, "SerialNum 0x0 C7654321", run, 0, 0));
        EXPECT_FALSE(stress::SameOrCut(kReply, "version 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345", run, 0, 0));
        EXPECT_EQ(stress::SameOrCut(kReply, Cut(2), run, 0, 0), plan.lengthCut == 2);
    }
}
