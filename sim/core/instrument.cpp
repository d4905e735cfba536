/*
 * Turns a command payload into the bytes to send back, with scripted faults and delays mixed in.
 * Handle counts and logs the command, then takes its reply from a fault or from ReplyLocked, which
 * tries a poll of the running operation before the command table. BuildOutput frames the reply and
 * damages, cuts or splits the bytes. One mutex covers state, plans, operation and clock, and the
 * methods ending in Locked expect it to be held already.
 */
#include "sim/core/instrument.h"

#include <algorithm>
#include <chrono>

#include "sim/core/command.h"
#include "sim/core/frame_codec.h"
#include "sim/core/reply.h"
#include "sim/core/text_util.h"

namespace sim {

namespace {

// Counts from the moment this function is called, so times start near zero for each instrument.
std::function<std::int64_t()> SteadyClock() {
    auto base = std::chrono::steady_clock::now();
    return [base] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - base)
                                             .count());
    };
}

bool IsPoll(const Command& command) { return command.lower.size() == 2 && command.lower[1] == "done?"; }

}  // namespace

Instrument::Instrument() : Instrument(InstrumentState()) {}

// initial_ is declared before state_, so the copy is made before the argument is moved from. Reset
// depends on that copy.
Instrument::Instrument(InstrumentState initial)
    : initial_(initial), state_(std::move(initial)), clock_(SteadyClock()) {
    RegisterAllCommands(table_);
}

// A fault that brings its own reply or status stands in for the command: no handler runs, the
// state stays as it was and no busy rule is used up. With other faults the command runs normally
// and only its bytes are altered.
Output Instrument::Handle(const std::string& payload) {
    Command command = Command::Parse(payload);
    std::optional<Fault> fault;
    std::optional<std::string> reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::int64_t now = clock_();
        std::uint64_t index = ++received_;
        // Logged under the instrument's lock, so the log's order is the order of handling.
        log_.Add(LogEntry{index, now, payload});
        fault = faults_.Take(index, command.text);
        if (fault && fault->reply) reply = *fault->reply;
        else if (fault && fault->status) reply = FormatReply(command.Echo(), Reply::Fail(*fault->status));
        else reply = ReplyLocked(command, now);
    }
    return BuildOutput(reply, fault);
}

// Returns the first payload a fresh reader finds, so a reply sent twice shows up once. If no whole
// frame comes out, Next leaves the string empty.
std::string Instrument::Respond(const std::string& payload) {
    FrameReader reader;
    reader.Feed(Handle(payload).Bytes());
    std::string reply;
    reader.Next(reply);
    return reply;
}

std::string Instrument::ReplyLocked(const Command& command, std::int64_t now) {
    if (std::optional<std::string> poll = PollLocked(command, now)) return *poll;
    // The handler runs even when a rule matches: its effect on the state comes at once, and only
    // its reply is held back for the polls.
    std::optional<BusyRule> rule = busy_.Take(command.text);
    std::optional<BusyRule> handlerBusy;
    std::string reply;
    std::optional<CommandTable::Match> match = table_.Find(command);
    if (!match) {
        reply = FormatReply(command.Echo(), Reply::Fail(kStatusUnknownCommand));
    } else {
        CommandContext context{command, match->words, state_, now, std::nullopt};
        reply = FormatReply(command.Echo(), (*match->handler)(context));
        handlerBusy = context.busy;
    }
    // A scripted rule wins over the busy time the handler asked for.
    if (!rule) rule = handlerBusy;
    if (rule) return StartBusyLocked(command, *rule, std::move(reply), now);
    return reply;
}

// Both conditions must be met before the final reply goes out. With two polls and no duration, two
// polls answer busy and the third gets the result; with no polls and 500 ms, polls answer busy
// until the time is up. After that the operation is gone, and a further poll goes to the command
// table.
std::optional<std::string> Instrument::PollLocked(const Command& command, std::int64_t now) {
    if (!operation_ || !IsPoll(command) || !EqualsNoCase(command.words[0], operation_->echo))
        return std::nullopt;
    BusyOperation& op = *operation_;
    if (op.pollsLeft > 0 || now < op.doneAtMs) {
        if (op.pollsLeft > 0) --op.pollsLeft;
        return FormatReply(command.Echo(),
                           Reply{kStatusBusy, std::to_string(op.waitMs) + " " + std::to_string(op.totalMs)});
    }
    std::string reply = std::move(op.finalReply);
    operation_.reset();
    return reply;
}

std::string Instrument::StartBusyLocked(const Command& command, const BusyRule& rule, std::string finalReply,
                                        std::int64_t now) {
    // Replaces an operation still in progress, whose final reply is then lost.
    operation_ = BusyOperation{command.Echo(), std::move(finalReply), rule.waitMs, rule.totalMs,
                               std::max(rule.polls, 0), now + rule.durationMs};
    return FormatReply(command.Echo(),
                       Reply{kStatusBusy, std::to_string(rule.waitMs) + " " + std::to_string(rule.totalMs)});
}

InstrumentState Instrument::State() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

bool Instrument::SetValue(const std::string& key, const std::string& value, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    return SetStateValue(state_, key, value, error);
}

std::optional<std::string> Instrument::GetValue(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return GetStateValue(state_, key);
}

void Instrument::TriggerMeasurement() {
    std::lock_guard<std::mutex> lock(mutex_);
    Measurement& m = state_.measurement;
    m.last = m.next;
    m.waiting = true;
    ++m.taken;
}

// Handle raises the count before asking for a fault, so the next command after arming has index
// received_ + 1.
void Instrument::Arm(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.Arm(fault, received_);
}

void Instrument::AddBusy(const BusyRule& rule) {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_.Add(rule);
}

void Instrument::ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.Clear();
    busy_.Clear();
    operation_.reset();
}

// The command count, the clock and registered commands are kept, so log indexes go on rising after
// a reset.
void Instrument::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = initial_;
    faults_.Clear();
    busy_.Clear();
    operation_.reset();
    log_.Clear();
}

std::uint64_t Instrument::CommandsReceived() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void Instrument::Register(const std::string& words, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    table_.Add(words, std::move(handler));
}

// The clock is called with the mutex held, so it must not call back into this instrument. An
// operation in progress keeps the end time computed from the old clock.
void Instrument::SetClock(std::function<std::int64_t()> nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = std::move(nowMs);
}

std::int64_t Instrument::NowMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return clock_();
}

Output BuildOutput(const std::optional<std::string>& reply, const std::optional<Fault>& fault) {
    Output out;
    if (!fault) {
        if (reply) out.chunks.push_back(Chunk{0, EncodeFrame(*reply)});
        return out;
    }
    const Fault& f = *fault;
    std::string bytes;
    if (!f.noReply && reply) {
        std::string payload = f.empty ? std::string() : *reply;
        // The delta changes only the number in the header: a 10-byte payload with delta -3
        // announces 7 bytes but still sends 10.
        auto length = static_cast<std::uint32_t>(static_cast<std::int64_t>(payload.size()) + f.lengthDelta);
        bytes = EncodeFrameRaw(payload, f.firstByte.value_or(kFrameStart), length, f.lastByte.value_or(kFrameEnd));
        if (f.twice) bytes += bytes;
    }
    if (f.drop) {
        // The minimum keeps resize from padding a short frame with zero bytes.
        bytes.resize(std::min(f.dropAfter, bytes.size()));
        out.drop = true;
    }
    // A 16-byte frame with chunkSize 6 goes out as 6, 6 and 4 bytes, the first after delayMs and
    // the others after gapMs.
    std::size_t size = f.chunkSize > 0 ? f.chunkSize : bytes.size();
    for (std::size_t pos = 0; pos < bytes.size(); pos += size)
        out.chunks.push_back(Chunk{pos == 0 ? f.delayMs : f.gapMs, bytes.substr(pos, size)});
    // With no bytes left to send, an empty chunk carries the delay that comes before the drop.
    if (out.chunks.empty() && out.drop && f.delayMs > 0) out.chunks.push_back(Chunk{f.delayMs, std::string()});
    return out;
}

}  // namespace sim
