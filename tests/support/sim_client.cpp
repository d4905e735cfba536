/*
 * Sends control requests to a running simulator and turns its answers into values, log entries and
 * key-value pairs. The calls go through Request, which connects on first use with the port found
 * in the environment, so calling Connect beforehand is optional. Log and Stored then read further
 * lines from the same channel, as many as the answer announced. Failures leave their text in
 * error_, which a later success does not clear, so LastError means something only right after a
 * failed call.
 */
#include "sim_client.h"

#include <windows.h>

#include <fstream>

#include "sim/core/control_protocol.h"
#include "sim/core/text_util.h"

namespace sim {

namespace {

std::string Environment(const char* name) {
    char value[1024];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// Wine maps the Unix root to drive Z:.
std::string WindowsPath(const std::string& path) {
    // Only a path that starts with a slash is converted, so /tmp/state becomes Z:\tmp\state and a
    // Windows path passes unchanged.
    if (path.empty() || path[0] != '/') return path;
    std::string windows = "Z:" + path;
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

}  // namespace

// SPECTRO_SIM_CONTROL takes precedence, and the state file is read only when it is empty. Only 1
// to 65535 is accepted, so 0 can stand for failure, with the reason in error.
int SimClient::PortFromEnvironment(std::string& error) {
    std::string port = Environment("SPECTRO_SIM_CONTROL");
    if (port.empty()) {
        std::string state = Environment("SPECTRO_SIM_STATE");
        if (state.empty()) {
            error = "neither SPECTRO_SIM_CONTROL nor SPECTRO_SIM_STATE is set";
            return 0;
        }
        port = StateValue("SIM_CONTROL_PORT");
        if (port.empty()) {
            error = "no SIM_CONTROL_PORT in " + state;
            return 0;
        }
    }
    long long value = 0;
    if (!ParseInt(port, value) || value <= 0 || value > 65535) {
        error = "bad control port " + port;
        return 0;
    }
    return static_cast<int>(value);
}

std::string SimClient::StateValue(const std::string& key) {
    const std::string state = Environment("SPECTRO_SIM_STATE");
    if (state.empty()) return std::string();
    std::ifstream file(WindowsPath(state));
    // The equals sign is part of the prefix, so asking for SIM_LINK does not match a line that
    // starts with SIM_LINK2=. The first matching line wins, and a file that cannot be opened
    // yields no lines.
    const std::string prefix = key + "=";
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return std::string();
}

bool SimClient::Connect() {
    int port = PortFromEnvironment(error_);
    return port > 0 && Connect(port);
}

bool SimClient::Connect(int port) {
    if (channel_.Connect(port)) return true;
    error_ = channel_.Error();
    return false;
}

void SimClient::Close() { channel_.Close(); }

// An empty result means the link failed. A refusal is still returned as its ERR line, and also
// kept in error_, so callers have to test the answer with IsOk.
std::string SimClient::Request(const std::string& line, int timeoutMs) {
    if (!Connected() && !Connect()) return std::string();
    std::string answer;
    if (!channel_.Request(line, answer, timeoutMs)) {
        error_ = channel_.Error();
        return std::string();
    }
    if (answer.rfind("ERR", 0) == 0) error_ = answer;
    return answer;
}

std::optional<std::string> SimClient::Get(const std::string& key) {
    std::string answer = Request("get " + key);
    if (!IsOk(answer)) return std::nullopt;
    // The value starts after the three characters of "OK ", so OK 5 gives 5. A bare OK is a key
    // with an empty value, distinct from nullopt for a failed request.
    return answer.size() > 3 ? answer.substr(3) : std::string();
}

bool SimClient::SetFault(const Fault& fault) { return Ok("fault " + FormatFaultOptions(fault)); }

bool SimClient::SetBusy(const BusyRule& rule) { return Ok("busy " + FormatBusyOptions(rule)); }

std::vector<LogEntry> SimClient::Log() {
    std::vector<LogEntry> entries;
    std::string answer = Request("log");
    long long count = 0;
    // A bare OK has no third position to cut from, so the cut moves to its end and yields empty
    // text instead of throwing.
    if (!IsOk(answer) || !ParseInt(answer.substr(answer.size() > 3 ? 3 : answer.size()), count)) return entries;
    for (long long i = 0; i < count; ++i) {
        std::string line;
        LogEntry entry;
        // The 10 seconds apply to each line, not to the whole log; on a failure the entries read
        // so far are returned.
        if (!channel_.ReadLine(line, 10000)) {
            error_ = channel_.Error();
            break;
        }
        if (ParseLogLine(line, entry)) entries.push_back(entry);
    }
    return entries;
}

std::vector<std::pair<std::string, std::string>> SimClient::Stored() {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string answer = Request("stored");
    long long count = 0;
    if (!IsOk(answer) || !ParseInt(answer.substr(answer.size() > 3 ? 3 : answer.size()), count)) return entries;
    for (long long i = 0; i < count; ++i) {
        std::string line;
        if (!channel_.ReadLine(line, 10000)) {
            error_ = channel_.Error();
            break;
        }
        // An empty value leaves only the key on its line.
        const size_t blank = line.find(' ');
        std::string value;
        // Splits at the first blank only, so later blanks stay in the value. A value that cannot
        // be unescaped drops its entry, but its line has been consumed.
        if (blank == std::string::npos) entries.emplace_back(line, value);
        else if (Unescape(line.substr(blank + 1), value)) entries.emplace_back(line.substr(0, blank), value);
    }
    return entries;
}

std::vector<std::string> SimClient::LogTexts() {
    std::vector<std::string> texts;
    for (const LogEntry& entry : Log()) texts.push_back(entry.Text());
    return texts;
}

long SimClient::WaitFor(const std::string& pattern, int timeoutMs, std::size_t from) {
    // The channel waits 10 seconds longer than the simulator is asked to, for example 12000 ms for
    // a timeout of 2000, so the simulator's own answer about a timeout can still arrive.
    std::string answer = Request("wait match=" + Escape(pattern) + " timeout=" + std::to_string(timeoutMs) +
                                     " from=" + std::to_string(from),
                                 timeoutMs + 10000);
    long long position = -1;
    if (!IsOk(answer) || !ParseInt(answer.substr(3), position)) return -1;
    return static_cast<long>(position);
}

}  // namespace sim
