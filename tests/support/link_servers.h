// In-process servers that put the simulated instrument behind the stand-ins of the
// seams: a loopback TCP listener for the RFCOMM socket, a named pipe for a USB device
// path. Each runs one thread that sleeps in a wait until bytes arrive or it is told
// to stop, feeds whole frames to the instrument and writes back its output, delays,
// splits and hang-ups included.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "sim/core/instrument.h"
#include "sim/core/stream_session.h"

namespace linktest {

class TcpSimServer {
public:
    explicit TcpSimServer(sim::Instrument& instrument);
    ~TcpSimServer();
    unsigned short Port() const { return port_; }
    // The server's thread, for a test that must tell its work from the driver's.
    DWORD ThreadId() const { return GetThreadId(thread_); }

private:
    static DWORD WINAPI ThreadMain(LPVOID self);
    void Run();

    sim::Instrument& instrument_;
    SOCKET listen_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
};

class PipeSimServer {
public:
    enum class Mode {
        kDuplex,  // WinUSB: one handle carries commands and replies
        kSplit    // kernel driver: a read handle and a write handle, told apart by
                  // the byte the fake binding control sends first
    };
    // name: the whole pipe path, e.g. \\.\pipe\usb#vid_7a55&pid_0131#1.
    // instances: how many clients may connect at once.
    PipeSimServer(sim::Instrument& instrument, const std::wstring& name, Mode mode, int instances = 4);
    ~PipeSimServer();

    // Bytes the instrument sends on its own, to the reply handle as soon as there is one.
    void SendUnsolicited(const std::string& bytes);

    // A real device path opens again as soon as it is closed; a pipe instance only
    // after the server thread has seen its client go and listens again. Waits (up to
    // timeoutMs) until no instance of any server in the process holds a closed
    // client, so an open that follows a close never depends on that thread's timing.
    // The fake device search calls it before every search.
    static void WaitForClosedClients(DWORD timeoutMs);

private:
    enum Role { kUnknown, kCommands, kReplies, kBoth };
    struct Instance {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        OVERLAPPED ov{};
        bool connecting = false;
        Role role = kUnknown;
        std::vector<char> buffer = std::vector<char>(65536);
    };

    static DWORD WINAPI ThreadMain(LPVOID self);
    void Run();
    void Listen(Instance& inst);
    void StartRead(Instance& inst);
    void Reset(Instance& inst);
    void OnData(Instance& inst, DWORD size);
    void Write(Instance* from, const sim::Output& output);
    Instance* ReplyTarget(Instance* from);
    void FlushUnsolicited();
    bool HoldsClosedClient();

    sim::Instrument& instrument_;
    Mode mode_;
    std::vector<Instance> instances_;
    std::vector<sim::StreamSession> sessions_;
    HANDLE stop_ = nullptr;
    HANDLE wake_ = nullptr;
    HANDLE thread_ = nullptr;
    std::mutex mutex_;
    std::deque<std::string> unsolicited_;
    // Held while an instance is disconnected and made to listen again, and while a
    // waiter looks at the instances, so it never sees one between the two steps.
    std::mutex resetMutex_;
    std::condition_variable listening_;
};

}  // namespace linktest
