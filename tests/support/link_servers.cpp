/*
 * Serves a simulated instrument over loopback TCP or named pipes, with a thread for each server
 * that waits on events. Bytes from a client are fed to a stream session, whose outputs are chunks
 * to send after their delays, possibly followed by a hang-up. A pipe instance goes from listening
 * to connected and back when its client leaves; in split mode commands arrive on one connection
 * and replies leave on another. The destructors signal the stop event and join the thread before
 * closing the handles it uses.
 */
#include "link_servers.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "sim/core/stream_session.h"

namespace linktest {

namespace {

// The pipe servers alive in this process, for the wait before a device search.
std::mutex g_pipeServersMutex;
// Servers add themselves at the end of construction and leave at the start of destruction, so the
// list holds no pointer to a dead one.
std::vector<PipeSimServer*> g_pipeServers;

bool SendAll(SOCKET s, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int n = send(s, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
        // The socket is non-blocking, so send may take only part: if 4096 of 10000 bytes go out,
        // the next round continues at offset 4096. When the buffer is full, select waits until
        // there is room.
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(s, &writable);
        if (select(0, nullptr, &writable, nullptr, nullptr) == SOCKET_ERROR) return false;
    }
    return true;
}

bool PipeWrite(HANDLE pipe, const std::string& bytes) {
    OVERLAPPED ov;
    std::memset(&ov, 0, sizeof ov);
    // The instance's own OVERLAPPED may belong to a pending read on the same pipe, so the write
    // needs a separate structure and event.
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD written = 0;
    BOOL ok = WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &ov);
    if (!ok && GetLastError() == ERROR_IO_PENDING) ok = TRUE;
    if (ok) ok = GetOverlappedResult(pipe, &ov, &written, TRUE);
    CloseHandle(ov.hEvent);
    return ok != FALSE;
}

}  // namespace

// ---- TCP ----

TcpSimServer::TcpSimServer(sim::Instrument& instrument) : instrument_(instrument) {
    listen_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, which makes the system choose a free one; getsockname reads it
    // back below.
    bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_, 4);
    int length = sizeof address;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
}

TcpSimServer::~TcpSimServer() {
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(stop_);
    closesocket(listen_);
}

DWORD WINAPI TcpSimServer::ThreadMain(LPVOID self) {
    static_cast<TcpSimServer*>(self)->Run();
    return 0;
}

void TcpSimServer::Run() {
    WSAEVENT acceptEvent = WSACreateEvent();
    WSAEVENT clientEvent = WSACreateEvent();
    // This also makes the listening socket non-blocking, so accept cannot hang when a client has
    // already gone.
    WSAEventSelect(listen_, acceptEvent, FD_ACCEPT);
    SOCKET client = INVALID_SOCKET;
    sim::StreamSession session(instrument_);
    auto hangUp = [&]() {
        if (client == INVALID_SOCKET) return;
        closesocket(client);
        client = INVALID_SOCKET;
        // Clears a signal left by the old socket, which would otherwise be taken for activity of
        // the next client.
        WSAResetEvent(clientEvent);
    };
    for (;;) {
        HANDLE handles[3] = {stop_, acceptEvent, clientEvent};
        // The client's event stands last, so without a client it is left out simply by counting 2
        // handles.
        const DWORD count = client != INVALID_SOCKET ? 3 : 2;
        const DWORD which = WaitForMultipleObjects(count, handles, FALSE, INFINITE);
        if (which == WAIT_OBJECT_0) break;
        if (which == WAIT_OBJECT_0 + 1) {
            WSANETWORKEVENTS events;
            WSAEnumNetworkEvents(listen_, acceptEvent, &events);
            const SOCKET accepted = accept(listen_, nullptr, nullptr);
            if (accepted == INVALID_SOCKET) continue;
            // One client is served at a time and a new one replaces the old. The session is reset
            // below so that half a command from the old client cannot join the new one's bytes.
            hangUp();
            client = accepted;
            // An accepted socket inherits the listener's event selection, so it has to be given
            // its own.
            WSAEventSelect(client, clientEvent, FD_READ | FD_CLOSE);
            session.Reset();
            continue;
        }
        WSANETWORKEVENTS events;
        WSAEnumNetworkEvents(client, clientEvent, &events);
        char buffer[4096];
        for (;;) {
            const int n = recv(client, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK)) {
                hangUp();
                break;
            }
            if (n < 0) break;
            for (const sim::Output& output : session.Feed(buffer, static_cast<std::size_t>(n))) {
                for (const sim::Chunk& chunk : output.chunks) {
                    // Waiting on the stop event instead of sleeping lets the destructor cut a
                    // delay short. The event is manual-reset, so the outer loop still finds it
                    // set.
                    if (chunk.delayMs > 0 && WaitForSingleObject(stop_, chunk.delayMs) == WAIT_OBJECT_0) break;
                    SendAll(client, chunk.bytes);
                }
                if (output.drop) hangUp();
            }
            if (client == INVALID_SOCKET) break;
        }
    }
    hangUp();
    WSACloseEvent(acceptEvent);
    WSACloseEvent(clientEvent);
}

// ---- named pipe ----

PipeSimServer::PipeSimServer(sim::Instrument& instrument, const std::wstring& name, Mode mode, int instances)
    : instrument_(instrument), mode_(mode), instances_(static_cast<std::size_t>(instances)) {
    // Spare instances, so a link that closes and opens again at once finds one listening.
    for (Instance& inst : instances_) {
        // Each direction gets a buffer of 1048576 bytes, so replies rarely have to wait for the
        // client to read.
        inst.pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                     static_cast<DWORD>(instances_.size()), 1 << 20, 1 << 20, 0, nullptr);
        inst.ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        sessions_.emplace_back(instrument_);
    }
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Auto-reset, unlike the others. Several signals may merge into one wake-up, which loses
    // nothing because a flush takes the whole queue.
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Listening starts before the constructor returns, so a link can open the pipe at once. No
    // lock is needed yet, as neither the thread nor the registry knows this server.
    for (Instance& inst : instances_) Listen(inst);
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    std::lock_guard<std::mutex> lock(g_pipeServersMutex);
    g_pipeServers.push_back(this);
}

PipeSimServer::~PipeSimServer() {
    {
        // WaitForClosedClients holds this mutex for its whole wait, so removal cannot pull a
        // server away from under it.
        std::lock_guard<std::mutex> lock(g_pipeServersMutex);
        g_pipeServers.erase(std::find(g_pipeServers.begin(), g_pipeServers.end(), this));
    }
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    for (Instance& inst : instances_) {
        CancelIo(inst.pipe);
        DWORD n = 0;
        // Waits for the cancelled operation to end, since the system may use the OVERLAPPED and
        // the buffer until then.
        GetOverlappedResult(inst.pipe, &inst.ov, &n, TRUE);
        CloseHandle(inst.pipe);
        CloseHandle(inst.ov.hEvent);
    }
    CloseHandle(stop_);
    CloseHandle(wake_);
}

void PipeSimServer::SendUnsolicited(const std::string& bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unsolicited_.push_back(bytes);
    }
    SetEvent(wake_);
}

DWORD WINAPI PipeSimServer::ThreadMain(LPVOID self) {
    static_cast<PipeSimServer*>(self)->Run();
    return 0;
}

void PipeSimServer::Listen(Instance& inst) {
    inst.role = kUnknown;
    // Tells Run that the next completion on this instance is a connect and not a read.
    inst.connecting = true;
    ResetEvent(inst.ov.hEvent);
    if (ConnectNamedPipe(inst.pipe, &inst.ov)) return;
    const DWORD error = GetLastError();
    // A client can open the pipe before ConnectNamedPipe is called. No completion follows in that
    // case, so the first read is started here.
    if (error == ERROR_PIPE_CONNECTED) {
        inst.connecting = false;
        inst.role = mode_ == Mode::kDuplex ? kBoth : kUnknown;
        StartRead(inst);
    } else if (error != ERROR_IO_PENDING) {
        SetEvent(inst.ov.hEvent);  // seen as a failed connect, and tried again
    }
}

void PipeSimServer::StartRead(Instance& inst) {
    ResetEvent(inst.ov.hEvent);
    // A read that finishes at once still signals the event, so Run handles it like a pending one.
    // For an immediate failure the event is set by hand to wake Run.
    if (ReadFile(inst.pipe, inst.buffer.data(), static_cast<DWORD>(inst.buffer.size()), nullptr, &inst.ov)) return;
    if (GetLastError() != ERROR_IO_PENDING) SetEvent(inst.ov.hEvent);
}

void PipeSimServer::Reset(Instance& inst) {
    // Sessions and instances run in parallel, so the element's position in one vector gives its
    // index in the other.
    const std::size_t index = static_cast<std::size_t>(&inst - instances_.data());
    sessions_[index].Reset();
    {
        // Disconnecting and listening again form one step under the lock. Between them the pipe no
        // longer counts as broken, and a waiter would take it for ready too early.
        std::lock_guard<std::mutex> lock(resetMutex_);
        DisconnectNamedPipe(inst.pipe);
        Listen(inst);
    }
    listening_.notify_all();
}

// The pipe's own state, not the server thread's view of it: a client that closed
// its end leaves the instance broken until the server thread resets it.
bool PipeSimServer::HoldsClosedClient() {
    for (Instance& inst : instances_) {
        DWORD available = 0;
        // Peeking at an instance without a client fails too, but with another error, so only a
        // broken pipe counts as a closed client.
        if (!PeekNamedPipe(inst.pipe, nullptr, 0, nullptr, &available, nullptr) &&
            GetLastError() == ERROR_BROKEN_PIPE)
            return true;
    }
    return false;
}

void PipeSimServer::WaitForClosedClients(DWORD timeoutMs) {
    // One deadline covers all servers, so 5000 ms is the limit for the whole call and not for each
    // server. Running out of time is not reported.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::lock_guard<std::mutex> registry(g_pipeServersMutex);
    for (PipeSimServer* server : g_pipeServers) {
        std::unique_lock<std::mutex> lock(server->resetMutex_);
        server->listening_.wait_until(lock, deadline, [server] { return !server->HoldsClosedClient(); });
    }
}

void PipeSimServer::Run() {
    std::vector<HANDLE> handles = {stop_, wake_};
    for (Instance& inst : instances_) handles.push_back(inst.ov.hEvent);
    for (;;) {
        const DWORD which = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
        // The stop event is first in the array, and the lowest signalled index is returned, so
        // stopping goes ahead of waiting data.
        if (which == WAIT_OBJECT_0) return;
        if (which == WAIT_OBJECT_0 + 1) {
            FlushUnsolicited();
            continue;
        }
        // Two handles precede the instances: index 3 belongs to instances_[1].
        Instance& inst = instances_[which - WAIT_OBJECT_0 - 2];
        DWORD size = 0;
        const BOOL ok = GetOverlappedResult(inst.pipe, &inst.ov, &size, FALSE);
        if (inst.connecting) {
            inst.connecting = false;
            if (!ok) {
                Reset(inst);
                continue;
            }
            inst.role = mode_ == Mode::kDuplex ? kBoth : kUnknown;
            StartRead(inst);
            continue;
        }
        if (!ok) {
            Reset(inst);
            continue;
        }
        OnData(inst, size);
        if (inst.connecting) continue;  // the output hung up the link
        StartRead(inst);
    }
}

void PipeSimServer::OnData(Instance& inst, DWORD size) {
    const char* data = inst.buffer.data();
    if (inst.role == kUnknown && size > 0) {
        // In split mode the first byte of a connection is the pipe address. It sets the role and
        // is removed, so 01 41 42 makes a command connection and feeds 41 42 to the session.
        inst.role = static_cast<unsigned char>(data[0]) == 0x82 ? kReplies : kCommands;
        ++data;
        --size;
        // Data queued before the reply connection was known can go out now.
        if (inst.role == kReplies) FlushUnsolicited();
    }
    if (inst.role != kCommands && inst.role != kBoth) return;
    const std::size_t index = static_cast<std::size_t>(&inst - instances_.data());
    for (const sim::Output& output : sessions_[index].Feed(data, size)) Write(&inst, output);
}

PipeSimServer::Instance* PipeSimServer::ReplyTarget(Instance* from) {
    // A duplex client gets its answer on its own connection. In split mode, and for unsolicited
    // data with no sender, the first connected instance that can carry replies is used.
    if (from != nullptr && from->role == kBoth) return from;
    for (Instance& inst : instances_) {
        if (!inst.connecting && (inst.role == kReplies || inst.role == kBoth)) return &inst;
    }
    return nullptr;
}

void PipeSimServer::Write(Instance* from, const sim::Output& output) {
    Instance* target = ReplyTarget(from);
    for (const sim::Chunk& chunk : output.chunks) {
        if (chunk.delayMs > 0 && WaitForSingleObject(stop_, chunk.delayMs) == WAIT_OBJECT_0) return;
        if (target != nullptr) PipeWrite(target->pipe, chunk.bytes);
    }
    if (!output.drop) return;
    // All connected instances are hung up, because a split link holds two. Reset puts each back to
    // connecting, which keeps Run from starting another read on it.
    for (Instance& inst : instances_) {
        if (inst.connecting) continue;
        CancelIo(inst.pipe);
        DWORD n = 0;
        GetOverlappedResult(inst.pipe, &inst.ov, &n, TRUE);
        Reset(inst);
    }
}

void PipeSimServer::FlushUnsolicited() {
    Instance* target = ReplyTarget(nullptr);
    // Without a reply connection the queue stays as it is for a later flush.
    if (target == nullptr) return;
    std::deque<std::string> queued;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping under the lock keeps the pipe writes outside it, so SendUnsolicited is not held
        // up by them.
        queued.swap(unsolicited_);
    }
    for (const std::string& bytes : queued) PipeWrite(target->pipe, bytes);
}

}  // namespace linktest
