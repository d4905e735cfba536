/*
 * Cuts a payload into text, binary and words, with lower filled index for index beside words so
 * that table matches and arguments share positions.
 */
#include "sim/core/command.h"

#include "sim/core/text_util.h"

namespace sim {

Command Command::Parse(const std::string& payload) {
    Command command;
    command.payload = payload;
    std::size_t bar = payload.find('|');
    // Without a bar, npos makes this the whole payload.
    command.text = payload.substr(0, bar);
    if (bar != std::string::npos) {
        command.hasBinary = true;
        command.binary = payload.substr(bar + 1);
    }
    // A zero byte ends the text as it would for the firmware's string handling.
    std::size_t nul = command.text.find('\0');
    // Done after the split at the bar, so zero bytes in the binary part survive.
    if (nul != std::string::npos) command.text.resize(nul);
    command.words = SplitWords(command.text);
    for (const std::string& word : command.words) command.lower.push_back(ToLower(word));
    return command;
}

const std::string& Command::Word(std::size_t i) const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return i < words.size() ? words[i] : none;
}

std::string Command::Rest(std::size_t from) const { return JoinWords(words, from); }

}  // namespace sim
