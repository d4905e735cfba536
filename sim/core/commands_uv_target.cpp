// The UV whiteness target: read, set (10 to 500, the widest range the driver sends) and stored.
#include <charconv>
#include <string>

#include "sim/core/command_table.h"

namespace sim {

void RegisterUvTargetCommands(CommandTable& table) {
    // The instrument writes and reads its numbers with a decimal point, whatever the
    // locale of a host process the simulator runs in.
    table.Add("caluv get uvinc whiteness", [](CommandContext& c) {
        char text[32];
        const std::to_chars_result written =
            std::to_chars(text, text + sizeof text, c.state.uvTarget.whiteness, std::chars_format::fixed, 2);
        return Reply::Ok(std::string(text, written.ptr));
    });
    table.Add("caluv set uvinc whiteness", [](CommandContext& c) {
        const std::string arg = c.Arg(0);
        double value = 0.0;
        const char* end = arg.data() + arg.size();
        const std::from_chars_result read = std::from_chars(arg.data(), end, value);
        if (read.ptr != end || read.ec != std::errc() || !(value >= 10.0 && value <= 500.0))
            return Reply::Fail(kStatusBadArgument);
        c.state.uvTarget.whiteness = value;
        return Reply::Ok();
    });
    table.Add("caluv store", [](CommandContext& c) {
        ++c.state.uvTarget.stores;
        return Reply::Ok();
    });
}

}  // namespace sim
