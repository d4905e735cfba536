// The profile upload ("Vadaveda set version", "... WhenCreated", one table per spectral
// set, "Vadaveda Store") and the signature of the profile held.
#include <cstdlib>

#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

namespace {

constexpr std::size_t kTableValues = 31;

// The argument count must be exactly from + count, so surplus words are refused as well as missing
// ones: a table upload calls this with 1 and 31 and needs 32 arguments. strtod sets the syntax, so
// fractions and exponents count as numbers.
bool AllNumbers(const CommandContext& c, std::size_t from, std::size_t count) {
    if (c.ArgCount() != from + count) return false;
    for (std::size_t i = from; i < from + count; ++i) {
        char* end = nullptr;
        std::strtod(c.Arg(i).c_str(), &end);
        if (end == c.Arg(i).c_str() || *end) return false;
    }
    return true;
}

const char* const kTables[] = {"White", "Wavelength", "Linear", "Dark", "Bandwidth"};

// "Vadaveda set <set> <table> v1 ... v31".
Reply SetTable(CommandContext& c, const char* set) {
    for (const char* table : kTables) {
        if (!EqualsNoCase(c.Arg(0), table)) continue;
        if (!AllNumbers(c, 1, kTableValues)) return Reply::Fail(kStatusBadArgument);
        // The key takes the set name passed in by the command and the spelling in kTables, so
        // "spin white" and "SPIN WHITE" both land under "SPIN White" and a second upload replaces
        // the first. The values are kept as text, without the table name.
        c.state.profileUpload.tables[std::string(set) + " " + table] = c.command.Rest(c.args + 1);
        return Reply::Ok();
    }
    return Reply::Fail(kStatusBadArgument);
}

}  // namespace

void RegisterProfileCommands(CommandTable& table) {
    table.Add("vadaveda set version", [](CommandContext& c) {
        if (!AllNumbers(c, 0, 1)) return Reply::Fail(kStatusBadArgument);
        c.state.profileUpload.version = c.Arg(0);
        return Reply::Ok();
    });
    table.Add("vadaveda set whencreated", [](CommandContext& c) {
        if (!AllNumbers(c, 0, 6)) return Reply::Fail(kStatusBadArgument);
        c.state.profileUpload.whenCreated = c.ArgsText();
        return Reply::Ok();
    });
    table.Add("vadaveda set spin", [](CommandContext& c) { return SetTable(c, "SPIN"); });
    table.Add("vadaveda set spex", [](CommandContext& c) { return SetTable(c, "SPEX"); });
    table.Add("vadaveda store", [](CommandContext& c) {
        // Being loaded is what lets "vadaveda get signature" answer and moves ProfilingState off
        // EMPTY; the enabled and expired flags stay as they were.
        ++c.state.profileUpload.stores;
        c.state.profiling.loaded = true;
        return Reply::Ok();
    });
    table.Add("vadaveda get signature", [](CommandContext& c) {
        if (!c.state.profiling.loaded) return Reply::Fail(kStatusBadArgument);
        return Reply::Ok(c.state.profileUpload.signature);
    });
}

}  // namespace sim
