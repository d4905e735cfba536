/*
 * Keeps the armed faults in the order they were armed and, for each command, hands out the first
 * that fits.
 */
#include "sim/core/fault_plan.h"

#include "sim/core/text_util.h"

namespace sim {

void FaultPlan::Arm(const Fault& fault, std::uint64_t commandsSoFar) {
    // A fault armed with nth 2 after 5 commands waits for command 7. Indexes start at 1, so 0 is
    // free to mean no fixed command.
    std::uint64_t index = fault.nth > 0 ? commandsSoFar + static_cast<std::uint64_t>(fault.nth) : 0;
    armed_.push_back(Entry{fault, index, fault.times});
}

std::optional<Fault> FaultPlan::Take(std::uint64_t index, const std::string& text) {
    for (auto it = armed_.begin(); it != armed_.end();) {
        if (it->index != 0 && it->index < index) {
            it = armed_.erase(it);  // its command has gone by
            continue;
        }
        if ((it->index != 0 && it->index != index) ||
            (!it->fault.pattern.empty() && !GlobMatch(it->fault.pattern, text))) {
            ++it;
            continue;
        }
        // Copied first, because erasing the entry destroys the original.
        Fault fault = it->fault;
        // An nth fault can only ever match once.
        bool spent = it->index != 0 || (it->left > 0 && --it->left == 0);
        if (spent) armed_.erase(it);
        return fault;
    }
    return std::nullopt;
}

}  // namespace sim
