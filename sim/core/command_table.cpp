/*
 * Finds the handler for a command by its longest registered run of leading words. Add lowers the
 * key and rejoins its words, and Find builds its keys from the command's lower-case words in the
 * same way, so case and spacing do not affect a match.
 */
#include "sim/core/command_table.h"

#include "sim/core/text_util.h"

namespace sim {

void CommandTable::Add(const std::string& words, Handler handler) {
    std::vector<std::string> split = SplitWords(ToLower(words));
    if (split.size() > longest_) longest_ = split.size();
    handlers_[JoinWords(split)] = std::move(handler);
}

std::optional<CommandTable::Match> CommandTable::Find(const Command& command) const {
    std::size_t n = command.lower.size() < longest_ ? command.lower.size() : longest_;
    for (; n > 0; --n) {
        std::vector<std::string> head(command.lower.begin(), command.lower.begin() + n);
        auto it = handlers_.find(JoinWords(head));
        // n is also the index of the first word after the key.
        if (it != handlers_.end()) return Match{&it->second, n};
    }
    return std::nullopt;
}

// The order matters only if two families add the same key: the later handler then replaces the
// earlier.
void RegisterAllCommands(CommandTable& table) {
    RegisterIdentityCommands(table);
    RegisterSettingsCommands(table);
    RegisterMeasurementCommands(table);
    RegisterCalibrationCommands(table);
    RegisterJobCommands(table);
    RegisterFileCommands(table);
    RegisterProfileCommands(table);
    RegisterScreenCommands(table);
    RegisterStandardAccessCommands(table);
    RegisterJobImageCommands(table);
    RegisterUvTargetCommands(table);
}

}  // namespace sim
