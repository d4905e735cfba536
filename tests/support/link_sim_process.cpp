/*
 * Starts the native simulator as a Unix program from a process under wine, learns its control port
 * from a ready file, then exchanges text lines with it over a loopback TCP socket. Start must
 * succeed before Request or Log can get an answer, and Winsock must be initialised in the process
 * by then. Request and Log both read through ReadLine, which keeps bytes received beyond the
 * current line in pending_ for the next call. The destructor sends the program a quit request.
 */
#include "link_sim_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/core/control_protocol.h"

namespace linktest {

namespace {

std::string Env(const char* name) {
    char value[1024];
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    // When the value does not fit, the call returns the size it needs, which is above 1024, so a
    // too long value counts as unset.
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// A Unix path as this process opens it.
std::string DosPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool UnixFileExists(const std::string& unixPath) {
    return GetFileAttributesA(DosPath(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A path in SPECTRO_SIM is taken without checking that it exists; otherwise the first build folder
// that holds the program wins, and empty means none was found.
std::string FindProgram() {
    const std::string given = Env("SPECTRO_SIM");
    if (!given.empty()) return given;
    const std::string source = Env("SPECTRO_SOURCE");
    for (const char* build : {"/build-native", "/build-link-native", "/build-sim-native"}) {
        const std::string candidate = source + build + "/bin/spectro-sim";
        if (!source.empty() && UnixFileExists(candidate)) return candidate;
    }
    return std::string();
}

}  // namespace

SimProcess::~SimProcess() {
    std::string answer;
    if (control_ != INVALID_SOCKET) {
        Request("quit", answer);
        closesocket(control_);
    }
}

bool SimProcess::Start(int comPort, std::string& error, int limitSeconds) {
    comPort_ = comPort;
    const std::string program = FindProgram();
    const std::string prefix = Env("WINEPREFIX");
    if (program.empty() || prefix.empty()) {
        error = "no simulator program (set SPECTRO_SIM) or no WINEPREFIX";
        return false;
    }
    char ready[128];
    // Process id and COM number keep the files of test processes running at once apart; a leftover
    // file of the same name is deleted so that its old port is not read.
    std::snprintf(ready, sizeof ready, "/tmp/spectro-sim-%lu-%d.ready", GetCurrentProcessId(), comPort);
    DeleteFileA(DosPath(ready).c_str());
    char linkPath[64];
    std::snprintf(linkPath, sizeof linkPath, "/dosdevices/com%d", comPort);
    std::string command = "/usr/bin/timeout " + std::to_string(limitSeconds) + " " + program + " --link " + prefix + linkPath + " --ready-file " + ready;

    // Wine starts a Unix program through CreateProcess; its handle cannot be waited
    // on, so the program's own ready file says when it serves.
    // Its standard handles go to NUL: a child that kept the test's output open would
    // keep the test runner waiting after the test has ended.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // The handle must be inheritable, and CreateProcessA called with inheritance on, for the child
    // to get it. The child holds its own copy, so this one is closed right after.
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    PROCESS_INFORMATION process;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const BOOL started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(nul);
    if (!started) {
        error = "cannot start " + program;
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::string text;
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (GetTickCount64() < deadline) {
        FILE* f = std::fopen(DosPath(ready).c_str(), "rb");
        if (f != nullptr) {
            char buffer[512];
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
            std::fclose(f);
            text.assign(buffer, n);
            // The file may be seen half written, so only a newline ends the wait early; otherwise
            // it is read again every 20 ms for up to 10 seconds.
            if (text.find('\n') != std::string::npos) break;
        }
        Sleep(20);
    }
    DeleteFileA(DosPath(ready).c_str());
    const std::size_t at = text.find("control=");
    if (at == std::string::npos) {
        error = "the simulator did not report ready";
        return false;
    }
    // Skips the 8 characters of the key, so control=40123 gives 40123.
    const int port = std::atoi(text.c_str() + at + 8);
    control_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(control_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot reach the simulator's control port";
        return false;
    }
    return true;
}

// Blocks without a time limit until a newline arrives or the socket closes or fails. If one recv
// brings a whole line and half of the next, the half stays pending.
bool SimProcess::ReadLine(std::string& line) {
    for (;;) {
        const std::size_t eol = pending_.find('\n');
        if (eol != std::string::npos) {
            line = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            return true;
        }
        char buffer[4096];
        const int n = recv(control_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool SimProcess::Request(const std::string& line, std::string& answer) {
    const std::string request = line + "\n";
    if (send(control_, request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size()))
        return false;
    return ReadLine(answer);
}

std::vector<sim::LogEntry> SimProcess::Log() {
    std::vector<sim::LogEntry> entries;
    std::string answer;
    // An answer of OK 3 announces three more lines. Each is read even if it does not parse,
    // because a line left behind would be taken as the answer to the next request.
    if (!Request("log", answer) || answer.compare(0, 3, "OK ") != 0) return entries;
    const int count = std::atoi(answer.c_str() + 3);
    for (int i = 0; i < count; ++i) {
        std::string line;
        sim::LogEntry entry;
        if (!ReadLine(line)) break;
        if (sim::ParseLogLine(line, entry)) entries.push_back(entry);
    }
    return entries;
}

}  // namespace linktest
