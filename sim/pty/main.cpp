// spectro-sim: one simulated instrument on a pseudo-terminal, steered over a loopback
// control port. Prints "READY pty=<slave> control=<port> pid=<pid>[ link=<path>]" once
// it serves, also into --ready-file, and stops on SIGTERM, SIGINT or "quit".
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/core/instrument.h"
#include "sim/core/instrument_state.h"
#include "sim/pty/sim_server.h"

namespace {

// The handler writes to end 1 and Run selects on end 0, so a signal wakes the loop like any other
// input.
int g_stopPipe[2] = {-1, -1};

// write is async-signal-safe, so the handler does just that and leaves the shutdown to Run and
// main.
void OnSignal(int) {
    char byte = 1;
    ssize_t ignored = write(g_stopPipe[1], &byte, 1);
    (void)ignored;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: spectro-sim [--link PATH] [--control-port N] [--ready-file PATH]"
                 " [--set KEY=VALUE]...\n");
}

// write may take only part of the text, so the loop goes on from done until all of it is out.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A FIFO gets the line directly (a reader is waiting on it); a plain file is written
// beside and renamed, so a reader never sees it half written.
bool WriteReadyFile(const std::string& path, const std::string& line) {
    struct stat st{};
    // A path that does not exist yet makes stat fail and counts as a plain file.
    bool fifo = stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    std::string target = fifo ? path : path + ".tmp";
    // Opening a FIFO for writing blocks here until some reader has it open.
    int fd = open(target.c_str(), O_WRONLY | (fifo ? 0 : O_CREAT | O_TRUNC), 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, line + "\n");
    close(fd);
    // The temporary file lies in the same directory, so rename replaces the target atomically. It
    // is skipped if the line was not fully written.
    return ok && (fifo || rename(target.c_str(), path.c_str()) == 0);
}

}  // namespace

int main(int argc, char** argv) {
    sim::ServerOptions options;
    sim::InstrumentState initial;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last without its value matches no branch and ends in the usage message.
        bool hasValue = i + 1 < argc;
        if (arg == "--link" && hasValue) {
            options.link = argv[++i];
        } else if (arg == "--control-port" && hasValue) {
            options.controlPort = std::atoi(argv[++i]);
        } else if (arg == "--ready-file" && hasValue) {
            options.readyFile = argv[++i];
        } else if (arg == "--set" && hasValue) {
            std::string setting = argv[++i];
            // The split is at the first '=', so later ones belong to the value.
            std::size_t eq = setting.find('=');
            std::string error;
            if (eq == std::string::npos ||
                !sim::SetStateValue(initial, setting.substr(0, eq), setting.substr(eq + 1), error)) {
                std::fprintf(stderr, "spectro-sim: bad --set %s %s\n", setting.c_str(), error.c_str());
                return 2;
            }
        } else {
            Usage();
            return 2;
        }
    }

    // The pipe has to exist before the handlers are installed, because OnSignal writes to it.
    if (pipe(g_stopPipe) != 0) {
        std::perror("pipe");
        return 1;
    }
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A write to a FIFO or pipe whose reader has gone now returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    sim::Instrument instrument(initial);
    sim::SimServer server(instrument, options);
    std::string error;
    // Start must come before ReadyLine, which reports the slave path and the port that Start
    // obtains.
    if (!server.Start(error)) {
        std::fprintf(stderr, "spectro-sim: %s\n", error.c_str());
        return 1;
    }
    std::string ready = server.ReadyLine();
    std::printf("%s\n", ready.c_str());
    // stdout is block-buffered when it is not a terminal, so a parent reading it through a pipe
    // would otherwise wait for the line.
    std::fflush(stdout);
    if (!options.readyFile.empty() && !WriteReadyFile(options.readyFile, ready)) {
        std::fprintf(stderr, "spectro-sim: cannot write %s: %s\n", options.readyFile.c_str(), std::strerror(errno));
        return 1;
    }
    // The exit status is that of Run: 1 if select fails, otherwise 0.
    return server.Run(g_stopPipe[0]);
}
