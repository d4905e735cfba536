// A line a host hands the command interpreter: its tokens and the command the
// pass-through makes of it.
#include "fuzz_input.h"
#include "interpreter/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    CommandLine line(text.c_str());
    for (int i = 0; i < 64 && !line.Word().empty(); ++i) line.Rest();
    line.Rewind();
    int tokens = 0;
    while (tokens < 64 && !line.SemicolonToken().empty()) ++tokens;

    const PassThroughCommand command = BuildPassThroughCommand(text);
    const std::size_t bar = text.find('|');
    if (command.binary)
        fuzz::Check(command.bytes.size() == bar + 1 + (text.size() - bar) / 2, "binary part of the wrong length");
    else
        fuzz::Check(command.bytes == text, "a text command changed");
    return 0;
}
