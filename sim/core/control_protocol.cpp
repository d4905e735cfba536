/*
 * Turns one text line of the control channel into work on an Instrument and the text that answers
 * it. HandleControlLine splits the line into words, picks a branch by the lower-cased first word
 * and hands the rest to the option parsers or the file branch. The parsers build a fresh Fault or
 * BusyRule, which reaches the instrument only when every option was accepted. Requests that a
 * server must finish come back with an action set in ControlResult. The Format functions write
 * options and log lines in the form that the matching Parse functions read.
 */
#include "sim/core/control_protocol.h"

#include <cstdio>
#include <limits>

#include "sim/core/text_util.h"

namespace sim {

namespace {

// One word of a request, split at its first '='. hasValue separates a bare "drop" from "drop=0",
// which the options with an optional value depend on.
struct Option {
    std::string key;  // lower case
    std::string value;
    bool hasValue = false;
};

// Without '=', find gives npos, so substr(0, eq) is the whole word and value stays empty. Only the
// first '=' splits: "match=a=b" has key "match" and value "a=b". The value is unescaped after the
// line was cut into words, so an escaped blank can't break an option in two.
bool SplitOption(const std::string& word, Option& option, std::string& error) {
    std::size_t eq = word.find('=');
    option.key = ToLower(word.substr(0, eq));
    option.hasValue = eq != std::string::npos;
    if (option.hasValue && !Unescape(word.substr(eq + 1), option.value)) {
        error = "bad escape in " + word;
        return false;
    }
    return true;
}

// The limits are long long because numbers are parsed at that width and range-checked before they
// are narrowed to the field's type.
constexpr long long kIntMax = std::numeric_limits<int>::max();
constexpr long long kIntMin = std::numeric_limits<int>::min();
// Sizes are parsed as long long too, so its maximum is the bound rather than that of size_t.
constexpr long long kSizeMax = std::numeric_limits<long long>::max();
constexpr long long kByteMax = 0xFF;

// Upper case, with no prefix and no leading zeros: 35 gives "23" and 0 gives "0".
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// Every number is refused whole outside what its field holds: never wrapped, clamped
// or used as a size to allocate.
bool IntValue(const Option& option, long long low, long long high, long long& value, std::string& error,
              int base = 10) {
    // A missing value fails like a malformed one, so "nth" and "nth=0" both report "nth needs a
    // number from 1 to 2147483647". With base 16 the bounds are printed in hex as well:
    // "badstart=1FF" is told 0 to FF.
    if (option.hasValue && ParseIntInRange(option.value, low, high, value, base)) return true;
    const bool hex = base == 16;
    error = option.key + " needs a " + (hex ? "hex " : "") + "number from " +
            (hex ? Hex(static_cast<unsigned>(low)) : std::to_string(low)) + " to " +
            (hex ? Hex(static_cast<unsigned>(high)) : std::to_string(high));
    return false;
}

// The separating blank goes in only when text already holds something, so callers can skip options
// freely without leaving a blank at the start.
void AddOption(std::string& text, const std::string& key, const std::string& value) {
    if (!text.empty()) text += ' ';
    text += key + "=" + Escape(value);
}

void AddFlag(std::string& text, const std::string& key) {
    if (!text.empty()) text += ' ';
    text += key;
}

// The line after its first `skip` words, as typed (inner blanks kept, ends trimmed).
std::string RestOfLine(const std::string& line, std::size_t skip) {
    // Each round steps over blanks and then over one word. For "set name  My  Key" and skip 2, pos
    // stops at 8, the blank after "name", and the rest is "My  Key". A line that ends within the
    // skipped words gives an empty string.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < skip; ++i) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string::npos) return std::string();
        pos = line.find(' ', pos);
        if (pos == std::string::npos) return std::string();
    }
    std::size_t start = line.find_first_not_of(' ', pos);
    if (start == std::string::npos) return std::string();
    // A non-blank was found at start, so end is at least start and the length can't underflow.
    std::size_t end = line.find_last_not_of(' ');
    return line.substr(start, end - start + 1);
}

// The action stays None, so the answer is all the server has to deal with unless the caller sets
// another action.
ControlResult Answer(std::string text) {
    ControlResult result;
    result.answer = std::move(text);
    return result;
}

ControlResult Error(const std::string& reason) { return Answer("ERR " + reason); }

// An empty list answers a plain "OK" with no blank after it.
std::string EscapedNames(const std::vector<std::string>& names) {
    std::string text = "OK";
    for (const std::string& name : names) text += " " + Escape(name);
    return text;
}

// "file <verb> ...": seeds and reads the instrument's files. Folder and file names,
// and data, are escaped words, so any name and any bytes (none included) fit.
ControlResult HandleFileLine(Instrument& instrument, const std::vector<std::string>& words) {
    // words[0] is "file" itself. A lone "file" gives an empty verb, which matches no branch and
    // ends in the error at the bottom, as does a known verb with the wrong number of arguments.
    const std::string verb = words.size() > 1 ? ToLower(words[1]) : std::string();
    std::vector<std::string> args;
    for (std::size_t i = 2; i < words.size(); ++i) {
        std::string raw;
        if (!Unescape(words[i], raw)) return Error("bad escape in " + words[i]);
        args.push_back(raw);
    }
    if (verb == "folders" && args.empty()) {
        std::vector<std::string> names;
        for (const Folder& f : instrument.State().files.folders) names.push_back(f.name);
        return Answer(EscapedNames(names));
    }
    if (verb == "list" && args.size() == 1) {
        // The local copy has to stay in scope as long as the folder pointer found through it is
        // used.
        InstrumentState state = instrument.State();
        const Folder* folder = state.files.FindFolder(args[0]);
        if (!folder) return Error("no folder " + args[0]);
        std::vector<std::string> names;
        for (const StoredFile& f : folder->files) names.push_back(f.name);
        return Answer(EscapedNames(names));
    }
    if (verb == "get" && args.size() == 2) {
        InstrumentState state = instrument.State();
        const StoredFile* file = state.files.FindFile(args[0], args[1]);
        if (!file) return Error("no file " + args[0] + "/" + args[1]);
        // An empty file answers "OK" alone, so a missing file (ERR) and an empty one stay
        // distinct.
        return Answer(file->data.empty() ? "OK" : "OK " + Escape(file->data));
    }
    if ((verb == "put" && (args.size() == 2 || args.size() == 3)) || (verb == "fill" && args.size() == 3)) {
        // "put" with two arguments stores an empty file. For "fill" this first holds the size
        // text, which the pattern bytes replace below.
        std::string data = args.size() == 3 ? args[2] : std::string();
        if (verb == "fill") {
            // The size is checked before any data is built, so an oversized request allocates no
            // pattern: 16777217 is refused, 16777216 is the largest taken.
            long long size = 0;
            if (!ParseIntInRange(args[2], 0, kMaxFillBytes, size))
                return Error("bad size " + args[2] + ": 0 to " + std::to_string(kMaxFillBytes));
            data = PatternData(static_cast<std::size_t>(size), args[0] + "/" + args[1]);
        }
        instrument.Modify([&](InstrumentState& s) { s.files.Store(args[0], args[1], std::move(data)); });
        return Answer("OK");
    }
    if (verb == "remove" && args.size() == 2) {
        // The result leaves the lambda through a captured local, which relies on Modify running
        // the lambda before it returns.
        bool removed = false;
        instrument.Modify([&](InstrumentState& s) { removed = s.files.Remove(args[0], args[1]); });
        return removed ? Answer("OK") : Error("no file " + args[0] + "/" + args[1]);
    }
    if (verb == "mkdir" && args.size() == 1) {
        instrument.Modify([&](InstrumentState& s) { s.files.AddFolder(args[0]); });
        return Answer("OK");
    }
    if (verb == "clear" && args.empty()) {
        instrument.Modify([](InstrumentState& s) { s.files.folders.clear(); });
        return Answer("OK");
    }
    return Error("unknown file request");
}

}  // namespace

// Fields at their default are left out, because ParseFaultOptions starts from a default Fault and
// restores them. An option added here needs its branch there, under the same key.
std::string FormatFaultOptions(const Fault& f) {
    std::string text;
    if (f.nth > 0) AddOption(text, "nth", std::to_string(f.nth));
    if (!f.pattern.empty()) AddOption(text, "match", f.pattern);
    // The default is 1, so 0 (for ever) has to be written out.
    if (f.times != 1) AddOption(text, "times", std::to_string(f.times));
    // The optional is tested for presence, so status 0 is written too. The cast prints a negative
    // status as its unsigned word: -1 becomes FFFFFFFF.
    if (f.status) AddOption(text, "status", Hex(static_cast<unsigned>(*f.status)));
    if (f.reply) AddOption(text, "reply", *f.reply);
    if (f.delayMs) AddOption(text, "delay", std::to_string(f.delayMs));
    if (f.noReply) AddFlag(text, "noreply");
    if (f.chunkSize) AddOption(text, "chunk", std::to_string(f.chunkSize));
    if (f.gapMs) AddOption(text, "gap", std::to_string(f.gapMs));
    if (f.twice) AddFlag(text, "twice");
    if (f.empty) AddFlag(text, "empty");
    if (f.firstByte) AddOption(text, "badstart", Hex(*f.firstByte));
    if (f.lastByte) AddOption(text, "badend", Hex(*f.lastByte));
    if (f.lengthDelta) AddOption(text, "badlength", std::to_string(f.lengthDelta));
    // The byte count is written even when it is 0; "drop=0" reads back the same as a bare "drop".
    if (f.drop) AddOption(text, "drop", std::to_string(f.dropAfter));
    return text;
}

// Options are applied in order, so a repeated one overwrites the earlier value. On failure f keeps
// what was read so far and must not be used; error then names the offending option.
bool ParseFaultOptions(const std::vector<std::string>& options, Fault& f, std::string& error) {
    f = Fault{};
    for (const std::string& word : options) {
        Option o;
        if (!SplitOption(word, o, error)) return false;
        long long n = 0;
        if (o.key == "nth") {
            // Starts at 1 because nth 0 in a Fault means that no position was given.
            if (!IntValue(o, 1, kIntMax, n, error)) return false;
            f.nth = static_cast<int>(n);
        } else if (o.key == "match") {
            f.pattern = o.value;
        } else if (o.key == "times") {
            if (!IntValue(o, 0, kIntMax, n, error)) return false;
            f.times = static_cast<int>(n);
        } else if (o.key == "status") {
            if (!IntValue(o, 0, kStatusWordMax, n, error, 16)) return false;
            // n is at most kStatusWordMax here, so StatusFromWord gets a checked word to turn into
            // the int that the fault stores.
            f.status = StatusFromWord(n);
        } else if (o.key == "reply") {
            // A bare "reply" still sets the optional, to an empty payload, which differs from
            // having no reply override.
            f.reply = o.value;
        } else if (o.key == "delay") {
            if (!IntValue(o, 0, kIntMax, n, error)) return false;
            f.delayMs = static_cast<int>(n);
        } else if (o.key == "noreply") {
            f.noReply = true;
        } else if (o.key == "chunk") {
            // Starts at 1 because chunkSize 0 means that the reply is not split.
            if (!IntValue(o, 1, kSizeMax, n, error)) return false;
            f.chunkSize = static_cast<std::size_t>(n);
        } else if (o.key == "gap") {
            if (!IntValue(o, 0, kIntMax, n, error)) return false;
            f.gapMs = static_cast<int>(n);
        } else if (o.key == "twice") {
            f.twice = true;
        } else if (o.key == "empty") {
            f.empty = true;
        } else if (o.key == "badstart") {
            // The default is set first and the value parsed only if present, so a bare "badstart"
            // gives '#', the same default as Fault::BadStart.
            n = '#';
            if (o.hasValue && !IntValue(o, 0, kByteMax, n, error, 16)) return false;
            f.firstByte = static_cast<unsigned char>(n);
        } else if (o.key == "badend") {
            // A bare "badend" closes the frame with 0x00, as Fault::BadEnd does by default.
            n = 0;
            if (o.hasValue && !IntValue(o, 0, kByteMax, n, error, 16)) return false;
            f.lastByte = static_cast<unsigned char>(n);
        } else if (o.key == "badlength") {
            // The only fault option that accepts negative numbers, since the length field may be
            // off in either direction.
            if (!IntValue(o, kIntMin, kIntMax, n, error)) return false;
            f.lengthDelta = static_cast<int>(n);
        } else if (o.key == "drop") {
            if (o.hasValue && !IntValue(o, 0, kSizeMax, n, error)) return false;
            f.drop = true;
            f.dropAfter = o.hasValue ? static_cast<std::size_t>(n) : 0;
        } else {
            error = "unknown fault option " + o.key;
            return false;
        }
    }
    return true;
}

// The pattern, wait, total and polls are written even when zero; "for" and "times" appear only
// when non-zero.
std::string FormatBusyOptions(const BusyRule& r) {
    std::string text;
    AddOption(text, "match", r.pattern);
    AddOption(text, "wait", std::to_string(r.waitMs));
    AddOption(text, "total", std::to_string(r.totalMs));
    AddOption(text, "polls", std::to_string(r.polls));
    if (r.durationMs) AddOption(text, "for", std::to_string(r.durationMs));
    if (r.times) AddOption(text, "times", std::to_string(r.times));
    return text;
}

bool ParseBusyOptions(const std::vector<std::string>& options, BusyRule& r, std::string& error) {
    r = BusyRule{};
    for (const std::string& word : options) {
        Option o;
        if (!SplitOption(word, o, error)) return false;
        // The pattern is the one text option, so it is taken before the shared number parsing
        // below, which would refuse it.
        if (o.key == "match") {
            r.pattern = o.value;
            continue;
        }
        long long n = 0;
        // The number is read before the key is looked at: "foo=3" reports an unknown option, while
        // "foo" reports a missing number.
        if (!IntValue(o, 0, kIntMax, n, error)) return false;
        if (o.key == "wait") r.waitMs = static_cast<int>(n);
        else if (o.key == "total") r.totalMs = static_cast<int>(n);
        else if (o.key == "polls") r.polls = static_cast<int>(n);
        else if (o.key == "for") r.durationMs = static_cast<int>(n);
        else if (o.key == "times") r.times = static_cast<int>(n);
        else return error = "unknown busy option " + o.key, false;
    }
    // The comma expression sets error and then returns false. Both a rule without "match" and one
    // with an empty "match=" are refused.
    if (r.pattern.empty()) return error = "busy needs match=", false;
    return true;
}

std::string FormatLogLine(const LogEntry& entry) {
    return std::to_string(entry.index) + " " + std::to_string(entry.ms) + " " + Escape(entry.payload);
}

// Reverses FormatLogLine by cutting at the first two blanks. In "7 1520 ping" they are at 1 and 6,
// giving index 7, ms 1520 and payload "ping". Index and ms are stored before the payload is
// unescaped, so entry may be partly filled when this returns false.
bool ParseLogLine(const std::string& line, LogEntry& entry) {
    std::size_t a = line.find(' ');
    std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b == std::string::npos) return false;
    long long index = 0, ms = 0;
    if (!ParseInt(line.substr(0, a), index) || !ParseInt(line.substr(a + 1, b - a - 1), ms)) return false;
    entry.index = static_cast<std::uint64_t>(index);
    entry.ms = ms;
    return Unescape(line.substr(b + 1), entry.payload);
}

// Position 0 is a valid match; only a negative position stands for a time-out.
std::string WaitAnswer(long position) { return position >= 0 ? "OK " + std::to_string(position) : "ERR timeout"; }

ControlResult HandleControlLine(Instrument& instrument, const std::string& rawLine) {
    // Line ends are stripped here because RestOfLine trims blanks only, and a '\r' would otherwise
    // end up in a value passed to "set".
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) return Error("empty line");
    std::string verb = ToLower(words[0]);
    // begin() + 1 is valid because an empty word list has already been answered.
    std::vector<std::string> options(words.begin() + 1, words.end());
    std::string error;

    if (verb == "ping") return Answer("OK");
    if (verb == "set") {
        if (words.size() < 2) return Error("set needs a key");
        // The value is taken from the line rather than from words, so runs of blanks inside it
        // survive. "set <key>" with nothing after it passes an empty value.
        if (!instrument.SetValue(words[1], RestOfLine(line, 2), error)) return Error(error);
        return Answer("OK");
    }
    if (verb == "get") {
        if (words.size() != 2) return Error("get needs one key");
        std::optional<std::string> value = instrument.GetValue(words[1]);
        if (!value) return Error("unknown key " + words[1]);
        return Answer(value->empty() ? "OK" : "OK " + *value);
    }
    if (verb == "keys") return Answer("OK " + JoinWords(StateKeys()));
    if (verb == "trigger") {
        instrument.TriggerMeasurement();
        return Answer("OK");
    }
    if (verb == "fault") {
        Fault fault;
        // The fault is armed only after the whole line has parsed, so a bad option leaves the
        // instrument untouched.
        if (!ParseFaultOptions(options, fault, error)) return Error(error);
        instrument.Arm(fault);
        return Answer("OK");
    }
    if (verb == "busy") {
        BusyRule rule;
        if (!ParseBusyOptions(options, rule, error)) return Error(error);
        instrument.AddBusy(rule);
        return Answer("OK");
    }
    if (verb == "clearfaults") {
        instrument.ClearFaults();
        return Answer("OK");
    }
    if (verb == "log") {
        // The count and the lines come from one local list, so they agree even if commands arrive
        // meanwhile.
        std::vector<LogEntry> entries = instrument.Log().Entries();
        std::string text = "OK " + std::to_string(entries.size());
        for (const LogEntry& entry : entries) text += "\n" + FormatLogLine(entry);
        return Answer(text);
    }
    if (verb == "stored") {
        std::vector<std::pair<std::string, std::string>> entries = StoredDataEntries(instrument.State().stored);
        std::string text = "OK " + std::to_string(entries.size());
        for (const auto& e : entries) text += "\n" + e.first + " " + Escape(e.second);
        return Answer(text);
    }
    if (verb == "addsample" || verb == "addstandard") {
        // A list of pairs keeps the order and any duplicates, and leaves judging the keys to the
        // code that adds the entry.
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const std::string& word : options) {
            Option o;
            if (!SplitOption(word, o, error)) return Error(error);
            pairs.emplace_back(o.key, o.value);
        }
        bool ok = true;
        instrument.Modify([&](InstrumentState& state) {
            if (verb == "addsample") {
                ok = AddStoredSample(state.stored, pairs, error);
                return;
            }
            // The standard is filled in a local and appended only if every key was known, so a bad
            // option adds nothing. The loop runs on after a bad key, and error names the last one.
            StoredStandard standard;
            for (const auto& p : pairs) {
                if (p.first == "name") standard.name = p.second;
                else if (p.first == "guid") standard.guid = p.second;
                else ok = false, error = "bad standard option " + p.first;
            }
            if (ok) state.stored.standards.push_back(standard);
        });
        return ok ? Answer("OK") : Error(error);
    }
    if (verb == "count") return Answer("OK " + std::to_string(instrument.CommandsReceived()));
    if (verb == "clearlog") {
        instrument.Log().Clear();
        return Answer("OK");
    }
    if (verb == "wait") {
        // The answer stays empty here: the server waits and then sends WaitAnswer. Unless told
        // otherwise it waits 5000 ms and searches from position 0.
        ControlResult result;
        result.action = ControlResult::Action::Wait;
        result.waitTimeoutMs = 5000;
        for (const std::string& word : options) {
            Option o;
            long long n = 0;
            if (!SplitOption(word, o, error)) return Error(error);
            // A bad number makes IntValue fail, and control falls through to the last else with
            // error already set. An unknown key gets there with error empty, which is how the two
            // messages are told apart.
            if (o.key == "match") result.waitPattern = o.value;
            else if (o.key == "timeout" && IntValue(o, 0, kIntMax, n, error))
                result.waitTimeoutMs = static_cast<int>(n);
            else if (o.key == "from" && IntValue(o, 0, kSizeMax, n, error))
                result.waitFrom = static_cast<std::size_t>(n);
            else return Error(error.empty() ? "unknown wait option " + o.key : error);
        }
        if (result.waitPattern.empty()) return Error("wait needs match=");
        return result;
    }
    if (verb == "file") return HandleFileLine(instrument, words);
    if (verb == "reset") {
        instrument.Reset();
        // The instrument has been reset by now; the action asks the server to clear its own side
        // as well.
        ControlResult result = Answer("OK");
        result.action = ControlResult::Action::Reset;
        return result;
    }
    if (verb == "drop" || verb == "quit") {
        // These carry their "OK" along with the action, since the server has nothing to add to the
        // text.
        ControlResult result = Answer("OK");
        result.action = verb == "drop" ? ControlResult::Action::Drop : ControlResult::Action::Quit;
        return result;
    }
    return Error("unknown request " + words[0]);
}

}  // namespace sim
