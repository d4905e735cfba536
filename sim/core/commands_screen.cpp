// The display capture: "screen capture" announces the picture and its block count,
// "screen capture <n>" serves block n as raw pixels after a "|".
#include <string>

#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

void RegisterScreenCommands(CommandTable& table) {
    table.Add("screen capture", [](CommandContext& c) {
        const Display& d = c.state.display;
        if (c.ArgCount() == 0)
            return Reply::Ok(std::to_string(Display::kWidth) + " " + std::to_string(Display::kHeight) + " " +
                             std::to_string(d.blocks));
        long long block = 0;
        if (c.ArgCount() != 1 || !ParseInt(c.Arg(0), block) || block < 0 || block >= d.blocks)
            return Reply::Fail(kStatusBadArgument);
        const long first = static_cast<long>(d.pixels * block / d.blocks);
        const long end = static_cast<long>(d.pixels * (block + 1) / d.blocks);
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(end - first) * 3);
        for (long p = first; p < end; ++p) {
            const auto rgb = DisplayPixel(p);
            bytes.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
        }
        return Reply::Binary(std::string(), std::move(bytes));
    });
}

}  // namespace sim
