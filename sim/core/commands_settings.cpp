// Parameters, screens, transforms, profiling switch and the model configuration lists.
#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

namespace {

// Without a loaded profile the other flags are not reported at all. With one, enabled and expired
// are independent, so a disabled profile past its date reads "LOADED DISABLED EXPIRED".
Reply ProfilingState(const Profiling& p) {
    if (!p.loaded) return Reply::Ok("EMPTY");
    std::string text = p.enabled ? "LOADED ENABLED" : "LOADED DISABLED";
    if (p.expired) text += " EXPIRED";
    return Reply::Ok(text);
}

// The values the firmware accepts for the parameters the driver sets; a parameter not
// listed takes any text.
struct ParamRange {
    const char* name;
    long long low, high;
};
// Names here must be lower case, because AcceptedValue lowers only the name it is given and then
// compares exactly. Both bounds are accepted values.
const ParamRange kParamRanges[] = {
    {"measaveragenum", 1, 8},   {"allowsamplestore", 0, 1}, {"volumelevel", 0, 2},
    {"meastriggermode", 0, 3},  {"powermanagement", 0, 3},  {"colorspace", 0, 41},
    {"illumobs", 0, 23},        {"handedness", 0, 1},       {"metamerism1", 0, 23},
    {"metamerism2", 0, 23},     {"measlampmode", 0, 1},     {"uvsetting", 0, 2},
};

// The first row with the name decides: for "VolumeLevel" the values 0 to 2 pass, while 3 fails,
// and so does text that is not an integer. A new parameter needs a row only if its values are to
// be limited.
bool AcceptedValue(const std::string& name, const std::string& value) {
    for (const ParamRange& r : kParamRanges) {
        if (ToLower(name) != r.name) continue;
        long long n = 0;
        return ParseInt(value, n) && n >= r.low && n <= r.high;
    }
    return true;
}

bool KnownTransform(const InstrumentState& s, const std::string& name) {
    // OFF is accepted without being in the list, so it can be selected even when the instrument
    // holds no transforms.
    if (EqualsNoCase(name, "OFF")) return true;
    for (const std::string& t : s.transforms)
        if (EqualsNoCase(t, name)) return true;
    return false;
}

}  // namespace

void RegisterSettingsCommands(CommandTable& table) {
    table.Add("param get", [](CommandContext& c) {
        const Param* p = c.state.FindParam(c.Arg(0));
        return p ? Reply::Ok(p->value) : Reply::Fail(kStatusBadArgument);
    });
    table.Add("param set", [](CommandContext& c) {
        Param* p = c.state.FindParam(c.Arg(0));
        if (!p || c.ArgCount() < 2) return Reply::Fail(kStatusBadArgument);
        // The value runs from the second argument to the end, so it may be several words. It is
        // checked before the assignment, and a refused value leaves the parameter as it was.
        const std::string value = c.command.Rest(c.args + 1);
        if (!AcceptedValue(c.Arg(0), value)) return Reply::Fail(kStatusBadArgument);
        p->value = value;
        return Reply::Ok();
    });

    table.Add("gui get", [](CommandContext& c) {
        return Reply::Ok(c.state.screen.name + " " + std::to_string(c.state.screen.number));
    });
    table.Add("gui set", [](CommandContext& c) {
        if (c.ArgCount() < 1) return Reply::Fail(kStatusBadArgument);
        // The name is stored in upper case and the number goes back to 0, so "gui set main" makes
        // "gui get" answer "MAIN 0".
        c.state.screen.name = ToUpper(c.Arg(0));
        c.state.screen.number = 0;
        return Reply::Ok();
    });

    table.Add("vadaveda get state", [](CommandContext& c) { return ProfilingState(c.state.profiling); });
    table.Add("vadaveda get expirationdate",
              [](CommandContext& c) { return Reply::Ok("EXPIRATIONDATE " + c.state.profiling.expiration); });
    table.Add("vadaveda get whencreated",
              [](CommandContext& c) { return Reply::Ok("WHENCREATED " + c.state.profiling.created); });
    // Only the words enabled and disabled are handled here; the longer names that begin the same
    // way, such as "vadaveda set version", have entries of their own. The switch can be set with
    // no profile loaded, but ProfilingState then still answers EMPTY.
    table.Add("vadaveda set", [](CommandContext& c) {
        if (EqualsNoCase(c.Arg(0), "enabled")) c.state.profiling.enabled = true;
        else if (EqualsNoCase(c.Arg(0), "disabled")) c.state.profiling.enabled = false;
        else return Reply::Fail(kStatusBadArgument);
        return Reply::Ok();
    });

    table.Add("transform get names", [](CommandContext& c) { return Reply::Ok(JoinWords(c.state.transforms)); });
    table.Add("transform get name", [](CommandContext& c) { return Reply::Ok(c.state.transform); });
    table.Add("transform select", [](CommandContext& c) {
        if (!KnownTransform(c.state, c.Arg(0))) return Reply::Fail(kStatusBadArgument);
        // The name is kept as the caller typed it, not as the list spells it, so selecting "off"
        // makes "transform get name" answer "off".
        c.state.transform = c.Arg(0);
        return Reply::Ok();
    });

    table.Add("modelconfig get allowedcolorspaces",
              [](CommandContext& c) { return Reply::Ok(c.state.allowedColorSpaces); });
    table.Add("modelconfig get allowedillumobs", [](CommandContext& c) { return Reply::Ok(c.state.allowedIllumObs); });
    table.Add("modelconfig set allowedcolorspaces", [](CommandContext& c) {
        // The list is one piece of text, neither split nor checked, and the get command returns it
        // as it was set.
        c.state.allowedColorSpaces = c.ArgsText();
        return Reply::Ok();
    });
    table.Add("modelconfig set allowedillumobs", [](CommandContext& c) {
        c.state.allowedIllumObs = c.ArgsText();
        return Reply::Ok();
    });
    table.Add("modelconfig store", [](CommandContext& c) {
        // The lists already took effect when they were set; storing only raises a counter.
        ++c.state.modelConfigStores;
        return Reply::Ok();
    });
}

}  // namespace sim
