/*
 * Hands out the first matching rule in the order the rules were added.
 */
#include "sim/core/busy_plan.h"

#include "sim/core/text_util.h"

namespace sim {

std::optional<BusyRule> BusyPlan::Take(const std::string& text) {
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (!GlobMatch(it->rule.pattern, text)) continue;
        BusyRule rule = it->rule;
        // A rule added with 0 never counts down; the copy taken above outlives the erase.
        if (it->left > 0 && --it->left == 0) rules_.erase(it);
        return rule;
    }
    return std::nullopt;
}

}  // namespace sim
