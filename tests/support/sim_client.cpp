#include "sim_client.h"

#include <windows.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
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
    if (path.empty() || path[0] != '/') return path;
    std::string windows = "Z:" + path;
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

std::string WsaText(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed: %d", what, WSAGetLastError());
    return text;
}

}  // namespace

SimClient::SimClient() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SimClient::~SimClient() {
    Close();
    if (started_) WSACleanup();
}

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
    Close();
    if (!started_) return error_ = "WSAStartup failed", false;
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) return error_ = WsaText("socket"), false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<u_short>(port));
    if (connect(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error_ = WsaText("connect");
        Close();
        return false;
    }
    return true;
}

void SimClient::Close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
    input_.clear();
}

bool SimClient::ReadLine(std::string& line, int timeoutMs) {
    for (;;) {
        std::size_t eol = input_.find('\n');
        if (eol != std::string::npos) {
            line = input_.substr(0, eol);
            input_.erase(0, eol + 1);
            return true;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        int ready = select(0, &readable, nullptr, nullptr, &limit);
        if (ready <= 0) return error_ = ready == 0 ? "no answer from the simulator" : WsaText("select"), false;
        char buffer[4096];
        int n = recv(socket_, buffer, sizeof buffer, 0);
        if (n <= 0) return error_ = "the simulator closed the control channel", false;
        input_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string SimClient::Request(const std::string& line, int timeoutMs) {
    if (!Connected() && !Connect()) return std::string();
    std::string text = line + "\n";
    std::size_t sent = 0;
    while (sent < text.size()) {
        int n = send(socket_, text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (n <= 0) {
            error_ = WsaText("send");
            Close();
            return std::string();
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    if (!ReadLine(answer, timeoutMs)) {
        Close();
        return std::string();
    }
    if (answer.rfind("ERR", 0) == 0) error_ = answer;
    return answer;
}

std::optional<std::string> SimClient::Get(const std::string& key) {
    std::string answer = Request("get " + key);
    if (!IsOk(answer)) return std::nullopt;
    return answer.size() > 3 ? answer.substr(3) : std::string();
}

bool SimClient::SetFault(const Fault& fault) { return Ok("fault " + FormatFaultOptions(fault)); }

bool SimClient::SetBusy(const BusyRule& rule) { return Ok("busy " + FormatBusyOptions(rule)); }

std::vector<LogEntry> SimClient::Log() {
    std::vector<LogEntry> entries;
    std::string answer = Request("log");
    long long count = 0;
    if (!IsOk(answer) || !ParseInt(answer.substr(answer.size() > 3 ? 3 : answer.size()), count)) return entries;
    for (long long i = 0; i < count; ++i) {
        std::string line;
        LogEntry entry;
        if (!ReadLine(line, 10000)) {
            Close();
            break;
        }
        if (ParseLogLine(line, entry)) entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> SimClient::LogTexts() {
    std::vector<std::string> texts;
    for (const LogEntry& entry : Log()) texts.push_back(entry.Text());
    return texts;
}

long SimClient::WaitFor(const std::string& pattern, int timeoutMs, std::size_t from) {
    std::string answer = Request("wait match=" + Escape(pattern) + " timeout=" + std::to_string(timeoutMs) +
                                     " from=" + std::to_string(from),
                                 timeoutMs + 10000);
    long long position = -1;
    if (!IsOk(answer) || !ParseInt(answer.substr(3), position)) return -1;
    return static_cast<long>(position);
}

}  // namespace sim
