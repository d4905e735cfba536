// Serves one simulated instrument on a pseudo-terminal and its control channel on a
// loopback TCP port, all in one select() loop: incoming bytes, replies that are due,
// control requests and waits that expire are the only things that wake it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim/core/control_protocol.h"
#include "sim/core/instrument.h"
#include "sim/core/stream_session.h"
#include "sim/pty/pty_port.h"

namespace sim {

struct ServerOptions {
    std::string link;       // symlink to the slave, e.g. $WINEPREFIX/dosdevices/com5
    int controlPort = 0;    // 0: the system chooses
    std::string readyFile;  // gets the READY line too
};

class SimServer {
public:
    SimServer(Instrument& instrument, ServerOptions options);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    bool Start(std::string& error);
    std::string ReadyLine() const;
    // Runs until "quit" or until stopFd becomes readable. Returns 0 on a clean stop.
    int Run(int stopFd);

private:
    struct Pending {
        std::int64_t dueMs;
        std::string bytes;
        bool drop;
    };
    struct Client {
        int fd;
        std::string input;
        bool waiting = false;
        std::string pattern;
        std::size_t from = 0;
        std::int64_t deadlineMs = 0;
    };

    bool OpenListener(std::string& error);
    void ReadPty();
    void WritePty(std::int64_t now);
    void Queue(const Output& output, std::int64_t now);
    void DropLink();
    void Accept();
    bool ReadClient(Client& client);  // false: close it
    bool ServeLines(Client& client);  // false: close it
    void CheckWaits(std::int64_t now);
    void SendLine(int fd, const std::string& text);
    std::int64_t NextWakeMs() const;

    Instrument& instrument_;
    ServerOptions options_;
    PtyPort pty_;
    StreamSession session_;
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<Client> clients_;
    std::deque<Pending> pending_;
    std::int64_t tailDueMs_ = 0;
    bool quit_ = false;
};

std::int64_t MonotonicMs();

}  // namespace sim
