/*
 * A select loop on one thread joins the pseudo-terminal, the instrument and the control clients.
 * ReadPty feeds bytes to the session, Queue turns each output into timed entries in pending_, and
 * WritePty sends them once they are due. Control lines go through ServeLines, which answers at
 * once, parks the client in a wait, or clears the queue for a drop or reset. CheckWaits ends each
 * pass, so whatever that pass added to the log can release a wait. Start must succeed before
 * ReadyLine and Run are used.
 */
#include "sim/pty/sim_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

// The steady clock keeps due times and deadlines unaffected by changes to the wall clock.
std::int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SimServer::SimServer(Instrument& instrument, ServerOptions options)
    : instrument_(instrument), options_(std::move(options)), session_(instrument) {}

SimServer::~SimServer() {
    for (Client& client : clients_) close(client.fd);
    if (listenFd_ >= 0) close(listenFd_);
}

// If the listener fails, the destructors close whatever was opened by then.
bool SimServer::Start(std::string& error) {
    return pty_.Open(options_.link, error) && OpenListener(error);
}

std::string SimServer::ReadyLine() const {
    std::string line = "READY pty=" + pty_.SlavePath() + " control=" + std::to_string(port_) +
                       " pid=" + std::to_string(getpid());
    if (!options_.link.empty()) line += " link=" + options_.link;
    return line;
}

bool SimServer::OpenListener(std::string& error) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) return error = std::string("socket: ") + std::strerror(errno), false;
    int on = 1;
    // Lets a restart bind the same fixed port while old connections are still in TIME_WAIT.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(options_.controlPort));
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 8) != 0)
        return error = std::string("bind control port: ") + std::strerror(errno), false;
    socklen_t len = sizeof addr;
    // For port 0 the system picks one, so the real number is read back for ReadyLine.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return true;
}

// Gives the earlier of the first queued entry and the nearest client deadline, or -1 if nothing is
// timed. The front entry is enough because Queue appends in order of due time, as long as delays
// are not negative.
std::int64_t SimServer::NextWakeMs() const {
    std::int64_t wake = -1;
    if (!pending_.empty()) wake = pending_.front().dueMs;
    for (const Client& client : clients_)
        if (client.waiting && (wake < 0 || client.deadlineMs < wake)) wake = client.deadlineMs;
    return wake;
}

int SimServer::Run(int stopFd) {
    while (!quit_) {
        std::int64_t now = MonotonicMs();
        fd_set readable, writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        int top = std::max({stopFd, listenFd_, pty_.Master()});
        FD_SET(stopFd, &readable);
        FD_SET(listenFd_, &readable);
        FD_SET(pty_.Master(), &readable);
        // Only a reply that is due needs the master to be writable.
        bool due = !pending_.empty() && pending_.front().dueMs <= now;
        // An idle master is nearly always writable, so asking before a reply is due would make
        // select return at once and spin the loop.
        if (due) FD_SET(pty_.Master(), &writable);
        for (const Client& client : clients_) {
            if (client.waiting) continue;  // its next request waits for the answer
            FD_SET(client.fd, &readable);
            top = std::max(top, client.fd);
        }
        timeval timeout{};
        timeval* limit = nullptr;
        std::int64_t wake = NextWakeMs();
        if (wake >= 0 && !due) {
            // A time already past gives a zero timeout, since select rejects a negative one. 2500
            // ms becomes 2 s and 500000 us.
            std::int64_t ms = std::max<std::int64_t>(wake - now, 0);
            timeout.tv_sec = static_cast<long>(ms / 1000);
            timeout.tv_usec = static_cast<long>((ms % 1000) * 1000);
            limit = &timeout;
        }
        int ready = select(top + 1, &readable, &writable, nullptr, limit);
        if (ready < 0) {
            // After an interrupted select the sets cannot be relied on, so the pass starts again;
            // a byte from OnSignal then shows up on stopFd.
            if (errno == EINTR) continue;
            std::perror("select");
            return 1;
        }
        // select may have slept for a while, so WritePty needs a new time to see what has become
        // due.
        now = MonotonicMs();
        if (FD_ISSET(stopFd, &readable)) break;
        if (FD_ISSET(pty_.Master(), &readable)) ReadPty();
        if (FD_ISSET(pty_.Master(), &writable)) WritePty(now);
        if (FD_ISSET(listenFd_, &readable)) Accept();
        // i moves on only when the client is kept, because erase shifts the next one into its
        // place.
        for (std::size_t i = 0; i < clients_.size();) {
            Client& client = clients_[i];
            // The order of the tests matters: ReadClient runs only for a client that is not
            // waiting and is marked readable.
            bool keep = client.waiting || !FD_ISSET(client.fd, &readable) || ReadClient(client);
            if (keep) {
                ++i;
            } else {
                close(client.fd);
                clients_.erase(clients_.begin() + static_cast<long>(i));
            }
        }
        CheckWaits(MonotonicMs());
    }
    return 0;
}

void SimServer::ReadPty() {
    char buffer[4096];
    ssize_t n = read(pty_.Master(), buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN, or nothing: the slave we hold keeps the master alive
    std::int64_t now = MonotonicMs();
    for (const Output& output : session_.Feed(buffer, static_cast<std::size_t>(n))) Queue(output, now);
}

void SimServer::Queue(const Output& output, std::int64_t now) {
    // Delays run one after the other: a later reply never overtakes an earlier one.
    std::int64_t due = std::max(tailDueMs_, now);
    for (const Chunk& chunk : output.chunks) {
        // At 1000 with nothing queued, delays of 50 and 20 give due times 1050 and 1070. An output
        // queued at 1010 with a delay of 5 then starts from 1070 and is due at 1075.
        due += chunk.delayMs;
        pending_.push_back(Pending{due, chunk.bytes, false});
    }
    // The drop shares the due time of the last chunk but stands behind it, so the hang-up comes
    // after those bytes are written.
    if (output.drop) pending_.push_back(Pending{due, std::string(), true});
    tailDueMs_ = due;
}

void SimServer::WritePty(std::int64_t now) {
    while (!pending_.empty() && pending_.front().dueMs <= now) {
        Pending& head = pending_.front();
        // DropLink clears pending_, which leaves head dangling, so the method must return right
        // after it.
        if (head.drop) {
            DropLink();
            return;
        }
        if (!head.bytes.empty()) {
            ssize_t n = write(pty_.Master(), head.bytes.data(), head.bytes.size());
            if (n < 0) return;  // full: select reports when it drains
            // After a short write the rest stays at the front with its old due time, and the next
            // pass goes on from there.
            head.bytes.erase(0, static_cast<std::size_t>(n));
            if (!head.bytes.empty()) return;
        }
        pending_.pop_front();
    }
}

void SimServer::DropLink() {
    // Whatever was still to be written belonged to the link that is gone, and so did
    // the delays still queued behind it.
    pending_.clear();
    tailDueMs_ = 0;
    // A command cut off by the hang-up must not be joined to the first bytes of the new link.
    session_.Reset();
    std::string error;
    if (!pty_.Reopen(error)) {
        std::fprintf(stderr, "spectro-sim: %s\n", error.c_str());
        // Without a terminal there is nothing left to serve, so Run ends after this pass.
        quit_ = true;
    }
}

void SimServer::Accept() {
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd >= 0) clients_.push_back(Client{fd});
}

bool SimServer::ReadClient(Client& client) {
    char buffer[4096];
    ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
    // 0 means the peer has closed and a negative value is an error; either way Run closes the
    // client.
    if (n <= 0) return false;
    // A request may arrive in pieces, so bytes collect here until ServeLines finds a newline.
    client.input.append(buffer, static_cast<std::size_t>(n));
    return ServeLines(client);
}

bool SimServer::ServeLines(Client& client) {
    std::size_t eol;
    // A wait stops the loop, which keeps answers in the order of the requests. Lines behind it
    // stay in input until CheckWaits calls this method again.
    while (!client.waiting && !quit_ && (eol = client.input.find('\n')) != std::string::npos) {
        std::string line = client.input.substr(0, eol);
        client.input.erase(0, eol + 1);
        ControlResult result = HandleControlLine(instrument_, line);
        switch (result.action) {
            case ControlResult::Action::Wait: {
                // A match that is already in the log is answered at once; a negative position
                // parks the client.
                long position = instrument_.Log().WaitFor(result.waitPattern, 0, result.waitFrom);
                if (position >= 0) {
                    SendLine(client.fd, WaitAnswer(position));
                } else {
                    client.waiting = true;
                    client.pattern = result.waitPattern;
                    client.from = result.waitFrom;
                    // Stored as an absolute time, so passes of the loop for other reasons do not
                    // prolong the wait.
                    client.deadlineMs = MonotonicMs() + result.waitTimeoutMs;
                }
                break;
            }
            case ControlResult::Action::Drop:
                // The answer goes out after the drop, so a client that has read it does not race
                // with the reopening.
                DropLink();
                SendLine(client.fd, result.answer);
                break;
            case ControlResult::Action::Reset:
                // A reset discards queued replies, partial input and the terminal's buffers but
                // keeps the descriptors, so the driver's open port stays valid.
                pending_.clear();
                tailDueMs_ = 0;
                session_.Reset();
                pty_.Flush();
                SendLine(client.fd, result.answer);
                break;
            case ControlResult::Action::Quit:
                SendLine(client.fd, result.answer);
                quit_ = true;
                break;
            case ControlResult::Action::None:
                SendLine(client.fd, result.answer);
                break;
        }
    }
    return true;
}

void SimServer::CheckWaits(std::int64_t now) {
    for (Client& client : clients_) {
        if (!client.waiting) continue;
        long position = instrument_.Log().WaitFor(client.pattern, 0, client.from);
        // A match or the deadline ends the wait; on expiry the negative position is passed to
        // WaitAnswer.
        if (position < 0 && now < client.deadlineMs) continue;
        SendLine(client.fd, WaitAnswer(position));
        // The flag must be cleared before ServeLines, which would otherwise return without serving
        // a line. ServeLines may set it again if the next request is also a wait.
        client.waiting = false;
        ServeLines(client);  // requests that arrived while it waited
    }
}

void SimServer::SendLine(int fd, const std::string& text) {
    std::string line = text + "\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        // send may take only part of the line, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of SIGPIPE, and the rest of the line is then given up.
        ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace sim
