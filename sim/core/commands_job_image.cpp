// The picture of a job step: "Job Set Image Name <name>" opens it, each "Job Set Image
// Data <column> [!] |<bytes>" carries one column of pixels (the first also the size),
// "Job Store Image" keeps it.
#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

void RegisterJobImageCommands(CommandTable& table) {
    table.Add("job set image name", [](CommandContext& c) {
        if (c.ArgCount() != 1) return Reply::Fail(kStatusBadArgument);
        c.state.imageUpload = ImageUpload{c.Arg(0), 0};
        return Reply::Ok();
    });
    table.Add("job set image data", [](CommandContext& c) {
        long long column = 0;
        if (!c.state.imageUpload || !c.command.hasBinary || !ParseInt(c.Arg(0), column) || column < 0)
            return Reply::Fail(kStatusBadArgument);
        ++c.state.imageUpload->columns;
        return Reply::Ok();
    });
    table.Add("job store image", [](CommandContext& c) {
        if (!c.state.imageUpload) return Reply::Fail(kStatusBadArgument);
        c.state.imageUpload.reset();
        ++c.state.stored.images;
        return Reply::Ok();
    });
}

}  // namespace sim
