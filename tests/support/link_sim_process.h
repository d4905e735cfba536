// The native simulator program, started from the test under wine on a pseudo-terminal
// that wine sees as a COM port, and steered over its loopback control channel.
//
// The program is $SPECTRO_SIM, else bin/spectro-sim of a native build beside the
// sources ($SPECTRO_SOURCE/build-native, build-link-native). It runs under a time
// limit, so a test that dies never leaves it behind for long.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "sim/core/command_log.h"

namespace linktest {

class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the program with its pseudo-terminal linked as COM<comPort>; it ends by
    // itself after limitSeconds.
    bool Start(int comPort, std::string& error, int limitSeconds = 600);
    int ComPort() const { return comPort_; }

    // One request line; the answer line without "OK"/"ERR" handling. False when the
    // channel fails.
    bool Request(const std::string& line, std::string& answer);
    std::vector<sim::LogEntry> Log();

private:
    bool ReadLine(std::string& line);

    int comPort_ = 0;
    SOCKET control_ = INVALID_SOCKET;
    std::string pending_;
};

}  // namespace linktest
