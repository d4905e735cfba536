/*
 * Sends text lines over a loopback TCP connection and reads back one reply line at a time. Request
 * writes the line with its newline, then hands over to ReadLine, which gathers received bytes in
 * input_ until they hold a newline. Both need a successful Connect first. A socket error or a
 * timeout closes the connection and leaves the reason in error_, so the caller must connect again
 * before the next request.
 */
#include "sim_control.h"

#include <windows.h>

#include <cstdio>

#include "base/deadline.h"

SimControl::SimControl() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SimControl::~SimControl() {
    Close();
    // Only a WSAStartup that succeeded may be balanced by a cleanup.
    if (started_) WSACleanup();
}

void SimControl::Close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
    input_.clear();
}

bool SimControl::Fail(const char* what) {
    char text[96];
    // The error code is read before Close, whose closesocket call could replace it.
    std::snprintf(text, sizeof text, "%s failed: %d", what, WSAGetLastError());
    error_ = text;
    Close();
    return false;
}

bool SimControl::Connect(int port) {
    Close();
    if (!started_) return error_ = "WSAStartup failed", false;
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) return Fail("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<u_short>(port));
    if (connect(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return Fail("connect");
    return true;
}

bool SimControl::Request(const std::string& line, std::string& answer, int timeoutMs) {
    if (socket_ == INVALID_SOCKET) return error_ = "not connected", false;
    const std::string text = line + "\n";
    std::size_t sent = 0;
    // send may accept only part of the text, so the loop goes on from the first unsent byte.
    while (sent < text.size()) {
        int n = send(socket_, text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (n <= 0) return Fail("send");
        sent += static_cast<std::size_t>(n);
    }
    return ReadLine(answer, timeoutMs);
}

bool SimControl::ReadLine(std::string& line, int timeoutMs) {
    if (socket_ == INVALID_SOCKET) return error_ = "not connected", false;
    const Deadline limit(static_cast<ULONGLONG>(timeoutMs > 0 ? timeoutMs : 0));
    for (;;) {
        std::size_t eol = input_.find('\n');
        if (eol != std::string::npos) {
            line = input_.substr(0, eol);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Bytes after the newline stay for the next call, which looks here before it waits on
            // the socket.
            input_.erase(0, eol + 1);
            return true;
        }
        const DWORD left = limit.RemainingMs();
        if (left == 0) break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        // 1500 ms left becomes 1 s and 500000 microseconds.
        timeval wait{static_cast<long>(left / 1000), static_cast<long>((left % 1000) * 1000)};
        int ready = select(0, &readable, nullptr, nullptr, &wait);
        if (ready < 0) return Fail("select");
        if (ready == 0) break;
        char buffer[4096];
        int n = recv(socket_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            error_ = "the simulator closed the control channel";
            Close();
            return false;
        }
        input_.append(buffer, static_cast<std::size_t>(n));
    }
    error_ = "no answer from the simulator";
    // Closing here keeps a late reply from being taken as the answer to a later request.
    Close();
    return false;
}
