// The console's side of the simulator's control channel: one loopback TCP connection,
// one request line, one answer line ("OK[ <value>]" or "ERR <reason>"). Plain Winsock,
// so the console needs nothing of the test support code.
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
    // The answer line without its line end; false when the link failed or no whole
    // line came within timeoutMs (Error() then says why).
    bool Request(const std::string& line, std::string& answer, int timeoutMs);
    const std::string& Error() const { return error_; }

private:
    void Close();
    bool Fail(const char* what);

    SOCKET socket_ = INVALID_SOCKET;
    bool started_ = false;
    std::string input_;
    std::string error_;
};
