// The firmware's commands: handlers keyed by their leading words in lower case
// ("param get", "meas done?"). A command goes to the entry with the most matching
// words, so "meas get spin" finds "meas get" before "meas". Adding a command is one
// Add call in the Register function of its family.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "sim/core/busy_plan.h"
#include "sim/core/command.h"
#include "sim/core/instrument_state.h"
#include "sim/core/reply.h"

namespace sim {

struct CommandContext {
    const Command& command;
    std::size_t args;      // index of the first word after the key
    InstrumentState& state;
    std::int64_t nowMs;
    // A handler sets this to answer busy first; the reply it returns comes after.
    std::optional<BusyRule> busy;

    const std::string& Arg(std::size_t i) const { return command.Word(args + i); }
    std::size_t ArgCount() const { return command.words.size() - args; }
    std::string ArgsText() const { return command.Rest(args); }
};

using Handler = std::function<Reply(CommandContext&)>;

class CommandTable {
public:
    // words: blank-separated, any case; replaces an existing entry.
    void Add(const std::string& words, Handler handler);
    struct Match {
        const Handler* handler;
        std::size_t words;
    };
    std::optional<Match> Find(const Command& command) const;

private:
    std::map<std::string, Handler> handlers_;
    std::size_t longest_ = 0;
};

// One function per command family, each in its own file.
void RegisterIdentityCommands(CommandTable& table);
void RegisterSettingsCommands(CommandTable& table);
void RegisterMeasurementCommands(CommandTable& table);
void RegisterCalibrationCommands(CommandTable& table);
void RegisterJobCommands(CommandTable& table);
void RegisterFileCommands(CommandTable& table);
void RegisterProfileCommands(CommandTable& table);
void RegisterScreenCommands(CommandTable& table);
void RegisterStandardAccessCommands(CommandTable& table);
void RegisterJobImageCommands(CommandTable& table);
void RegisterUvTargetCommands(CommandTable& table);
// All of them; the Instrument's constructor calls it.
void RegisterAllCommands(CommandTable& table);

}  // namespace sim
