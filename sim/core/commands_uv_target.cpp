// The UV whiteness target: read, set (10 to 500, the widest range the driver sends) and stored.
#include <cstdio>
#include <cstdlib>

#include "sim/core/command_table.h"

namespace sim {

void RegisterUvTargetCommands(CommandTable& table) {
    table.Add("caluv get uvinc whiteness", [](CommandContext& c) {
        char text[32];
        // The answer has two decimals, so a target of 100 reads "100.00", and one set to 99.999
        // reads the same.
        std::snprintf(text, sizeof text, "%.2f", c.state.uvTarget.whiteness);
        return Reply::Ok(text);
    });
    table.Add("caluv set uvinc whiteness", [](CommandContext& c) {
        const std::string arg = c.Arg(0);
        char* end = nullptr;
        const double value = std::strtod(arg.c_str(), &end);
        // strtod also accepts "nan", and the negated range test refuses it, since every comparison
        // with NaN is false. Empty text needs its own test because end then points at the
        // terminator.
        if (arg.empty() || *end != '\0' || !(value >= 10.0 && value <= 500.0)) return Reply::Fail(kStatusBadArgument);
        c.state.uvTarget.whiteness = value;
        return Reply::Ok();
    });
    table.Add("caluv store", [](CommandContext& c) {
        ++c.state.uvTarget.stores;
        return Reply::Ok();
    });
}

}  // namespace sim
