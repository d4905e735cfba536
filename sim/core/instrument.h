// The simulated instrument: takes one command payload, logs it, applies the scripted
// faults and busy rules, runs the command against its state and says what to write
// back. Thread-safe: a server's I/O thread calls Handle while a test changes the
// state, arms faults and reads the log from another.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "sim/core/busy_plan.h"
#include "sim/core/command_log.h"
#include "sim/core/command_table.h"
#include "sim/core/fault_plan.h"
#include "sim/core/instrument_state.h"
#include "sim/core/output.h"

namespace sim {

class Instrument {
public:
    Instrument();
    explicit Instrument(InstrumentState initial);

    // One received payload; the result is the framed reply and its faults.
    Output Handle(const std::string& payload);
    // The reply payload that Handle would frame, faults and busy rules included;
    // empty when there would be no reply. For tests of the reply grammar.
    std::string Respond(const std::string& payload);

    InstrumentState State() const;
    // Runs f(InstrumentState&) under the lock.
    template <class F>
    void Modify(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        f(state_);
    }
    bool SetValue(const std::string& key, const std::string& value, std::string& error);
    std::optional<std::string> GetValue(const std::string& key) const;

    // A measurement taken with the instrument's own trigger: "meas done?" reports it once.
    void TriggerMeasurement();

    void Arm(const Fault& fault);
    void AddBusy(const BusyRule& rule);
    void ClearFaults();  // faults, busy rules and a busy operation in progress
    // Back to the initial state, no faults, empty log.
    void Reset();

    CommandLog& Log() { return log_; }
    const CommandLog& Log() const { return log_; }
    std::uint64_t CommandsReceived() const;

    // Adds or replaces a command; tests can script one directly.
    void Register(const std::string& words, Handler handler);
    // Milliseconds on a monotonic clock; tests may substitute their own.
    void SetClock(std::function<std::int64_t()> nowMs);
    std::int64_t NowMs() const;

private:
    std::string ReplyLocked(const Command& command, std::int64_t now);
    std::string DispatchLocked(const Command& command, std::int64_t now);
    std::optional<std::string> PollLocked(const Command& command, std::int64_t now);
    std::string StartBusyLocked(const Command& command, const BusyRule& rule,
                                std::string finalReply, std::int64_t now);

    mutable std::mutex mutex_;  // guards everything below but the log, which has its own
    InstrumentState initial_;
    InstrumentState state_;
    CommandTable table_;
    FaultPlan faults_;
    BusyPlan busy_;
    std::optional<BusyOperation> operation_;
    std::uint64_t received_ = 0;
    std::function<std::int64_t()> clock_;
    std::int64_t startMs_ = 0;
    CommandLog log_;
};

// Applies a fault's byte-level part to a reply payload.
Output BuildOutput(const std::optional<std::string>& reply, const std::optional<Fault>& fault);

}  // namespace sim
