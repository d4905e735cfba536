// Who the instrument is: the commands of identification.
#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

void RegisterIdentityCommands(CommandTable& table) {
    table.Add("version", [](CommandContext& c) {
        const Identity& id = c.state.identity;
        // The fields are joined by single blanks, so a blank inside one adds a word to the reply.
        return Reply::Ok(id.family + " " + id.model + " " + id.label + " " + id.firmware);
    });
    table.Add("serialnum get", [](CommandContext& c) {
        // Compared without case because Arg gives the word as sent; only the key was matched in
        // lower case. A missing argument reads as empty text and is refused.
        if (EqualsNoCase(c.Arg(0), "inst")) return Reply::Ok(c.state.identity.serial);
        if (EqualsNoCase(c.Arg(0), "cal")) return Reply::Ok(c.state.identity.calSerial);
        return Reply::Fail(kStatusBadArgument);
    });
    table.Add("instrument get name", [](CommandContext& c) { return Reply::Ok(c.state.identity.name); });
    table.Add("instrument set name", [](CommandContext& c) {
        // Takes all remaining words, so a name may contain blanks, though a run of them shrinks to
        // one.
        c.state.identity.name = c.ArgsText();
        return Reply::Ok();
    });
    table.Add("bluetooth get allowed?",
              [](CommandContext& c) { return Reply::Ok(c.state.identity.bluetoothAllowed); });
    table.Add("system query aperture", [](CommandContext& c) { return Reply::Ok(c.state.identity.aperture); });
}

}  // namespace sim
