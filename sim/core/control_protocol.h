// The control channel's line protocol, through which a test steers a simulator that
// runs in another process. One request line, one answer line "OK[ <value>]" or
// "ERR <reason>"; "log" answers "OK <n>" followed by n entry lines. Values that may
// hold blanks are written with Escape (%XX).
//
//   ping                          OK
//   set <key> <value...>          OK            state values, see StateKeys()
//   get <key>                     OK <value>
//   keys                          OK <key>...   the keys that set and get know
//   trigger                       OK            a measurement on the instrument
//   fault <option>...             OK            options below
//   busy <option>...              OK            match= wait= total= polls= for= times=
//   clearfaults                   OK            faults, busy rules and busy operation
//   log                           OK <n>, then n lines "<index> <ms> <escaped payload>"
//   count                         OK <commands received since start>
//   stored                        OK <n>, then n lines "<key> <escaped value>": the
//                                 jobs, projects, standards and samples held
//   addsample <option>...         OK            time= spin= spex= standard= tags= tagstatus=<hex>
//   addstandard <option>...       OK            name= guid=
//   clearlog                      OK
//   wait match=<glob> [timeout=<ms>] [from=<n>]   OK <position> | ERR timeout
//   reset                         OK            initial state, no faults, empty log; the
//                                               server also forgets unread input and unsent replies
//   drop                          OK            the server hangs up the link now
//   quit                          OK            the server stops
//   file <verb> <escaped word>... OK[ <value>]  the instrument's files: folders, list
//                                               <folder>, get|remove <folder> <file>, put
//                                               <folder> <file> [<data>], fill <folder> <file>
//                                               <size> (pattern bytes, up to kMaxFillBytes),
//                                               mkdir <folder>, clear
//
// Fault options: nth=<n> match=<glob> times=<n> status=<hex> reply=<text>
// delay=<ms> noreply chunk=<bytes> gap=<ms> twice empty badstart[=<hex byte>]
// badend[=<hex byte>] badlength=<delta> drop[=<bytes>].
//
// A number must be whole and in its field's range, else the line gets ERR: counts,
// delays and time-outs 0 to 2^31-1 (nth from 1); sizes and log positions 0 to 2^63-1
// (chunk from 1); statuses 0 to FFFFFFFF; bytes 0 to FF; badlength, the integer state
// values and addsample's standard any int.
#pragma once

#include <string>
#include <vector>

#include "sim/core/busy_plan.h"
#include "sim/core/command_log.h"
#include "sim/core/fault_plan.h"
#include "sim/core/instrument.h"

namespace sim {

// The largest file "file fill" makes; far beyond any file of the instrument's own.
constexpr long long kMaxFillBytes = 16 * 1024 * 1024;

std::string FormatFaultOptions(const Fault& fault);
bool ParseFaultOptions(const std::vector<std::string>& options, Fault& fault, std::string& error);
std::string FormatBusyOptions(const BusyRule& rule);
bool ParseBusyOptions(const std::vector<std::string>& options, BusyRule& rule, std::string& error);
std::string FormatLogLine(const LogEntry& entry);
bool ParseLogLine(const std::string& line, LogEntry& entry);

struct ControlResult {
    enum class Action { None, Quit, Drop, Wait, Reset };
    Action action = Action::None;
    std::string answer;  // without the final line feed; lines joined by '\n'

    // For Wait: the server answers once the log holds a match, or on time-out.
    std::string waitPattern;
    int waitTimeoutMs = 0;
    std::size_t waitFrom = 0;
};

// Runs the lines that need no server; Quit, Drop, Wait and Reset come back as actions
// for the server (WaitAnswer formats the answer of a wait; the others carry theirs).
ControlResult HandleControlLine(Instrument& instrument, const std::string& line);
std::string WaitAnswer(long position);

}  // namespace sim
