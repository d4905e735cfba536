// Commands that answer busy: "<echo> 0x5 <wait> <total>", and then "<echo> 0x5 ..."
// to each "<echo> DONE?" until the configured polls and time have passed; then the
// poll gets the command's real reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct BusyRule {
    std::string pattern;   // GlobMatch on the command text
    int waitMs = 100;      // the wait the busy reply names
    int totalMs = 1000;    // the total it names
    int polls = 1;         // polls answered busy before the real reply
    int durationMs = 0;    // and at least this long after the command
    int times = 0;         // commands it applies to; 0 = every one
};

// The command now being worked on. Not thread-safe: guarded by the Instrument.
struct BusyOperation {
    std::string echo;       // matched without regard to case by "<echo> DONE?"
    std::string finalReply; // reply payload once done
    int waitMs = 0;
    int totalMs = 0;
    int pollsLeft = 0;
    std::int64_t doneAtMs = 0;
};

class BusyPlan {
public:
    void Add(const BusyRule& rule) { rules_.push_back(Entry{rule, rule.times}); }
    // The rule for a command, spending one use.
    std::optional<BusyRule> Take(const std::string& text);
    void Clear() { rules_.clear(); }

private:
    struct Entry {
        BusyRule rule;
        int left;
    };
    std::vector<Entry> rules_;
};

}  // namespace sim
