// The access flag of a stored standard: "Standard Get Tag2 <n>" answers "T2 1" for a
// locked standard, whose reflectances the driver must not read, and "T2 0" otherwise.
#include <algorithm>

#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

void RegisterStandardAccessCommands(CommandTable& table) {
    table.Add("standard get tag2", [](CommandContext& c) {
        if (c.ArgCount() != 1) return Reply::Fail(kStatusBadArgument);
        const std::vector<std::string>& locked = c.state.lockedStandards;
        const bool isLocked = std::find(locked.begin(), locked.end(), c.Arg(0)) != locked.end();
        return Reply::Ok(isLocked ? "T2 1" : "T2 0");
    });
}

}  // namespace sim
