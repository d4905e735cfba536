// The client of the simulator's control channel: one loopback TCP connection, one
// request line, one answer line ("OK[ <value>]" or "ERR <reason>"). Plain Winsock,
// so the console needs nothing of the driver; the tests' SimClient builds on it.
#pragma once

#include <winsock2.h>

#include <string>

class SimControl {
public:
    SimControl();
    ~SimControl();
    SimControl(const SimControl&) = delete;
    SimControl& operator=(const SimControl&) = delete;

    bool Connect(int port);
    void Close();
    bool Connected() const { return socket_ != INVALID_SOCKET; }
    // The answer line without its line end; false when the link failed or no whole
    // line came within timeoutMs (Error() then says why, and the channel is closed).
    bool Request(const std::string& line, std::string& answer, int timeoutMs);
    // The next line the simulator sent, as Request reads its answer.
    bool ReadLine(std::string& line, int timeoutMs);
    const std::string& Error() const { return error_; }

private:
    bool Fail(const char* what);

    SOCKET socket_ = INVALID_SOCKET;
    bool started_ = false;
    std::string input_;
    std::string error_;
};
