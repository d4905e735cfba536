// The spectro-sim program end to end: started as a child, spoken to through its
// pseudo-terminal as the driver would, steered over its control port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "sim/core/frame_codec.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// SPECTRO_SIM_EXE, else the build tree's bin/ two levels above this test.
std::string SimProgram() {
    // The variable wins when it is set, even to an empty text, because only a null pointer falls
    // through to the lookup below.
    if (const char* exe = std::getenv("SPECTRO_SIM_EXE")) return exe;
    char self[PATH_MAX] = {};
    // readlink writes no terminating zero, so the length it returns sets the end of the path.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    // The first cut drops the program's own name, the next two its folders: /b/tests/native/t
    // becomes /b, which gives /b/bin/spectro-sim. An empty path stays empty, since a failed rfind
    // makes substr take the whole text.
    for (int up = 0; up < 3; ++up) dir = dir.substr(0, dir.rfind('/'));
    return dir + "/bin/spectro-sim";
}

// Reads what arrives until `stop` says it is enough or the time-out passes.
template <class Stop>
std::string ReadUntil(int fd, int timeoutMs, Stop stop) {
    std::string data;
    // The deadline is fixed once, so a reply that trickles in cannot stretch the wait beyond
    // timeoutMs.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!stop(data)) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        // select may change its set and its limit, so both are built anew on each pass. 2,500,000
        // microseconds left become 2 s and 500,000 us.
        timeval limit{static_cast<long>(left / 1000000), static_cast<long>(left % 1000000)};
        // A time-out and an error end the loop alike, and the caller gets whatever has arrived so
        // far. A short result is therefore the only sign of failure.
        if (select(fd + 1, &readable, nullptr, nullptr, &limit) <= 0) break;
        char buffer[4096];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    return data;
}

// Bytes 1 to 4 hold the payload length, highest byte first, so 00 00 01 02 means 258. Fewer than
// five bytes cannot tell the length yet. Bytes beyond the frame still count as whole, and
// ReadUntil returns them too.
bool WholeFrame(const std::string& d) {
    if (d.size() < 5) return false;
    std::size_t n = 0;
    // Without the cast a byte from 0x80 up would be sign-extended where char is signed and would
    // spoil the length.
    for (int i = 1; i <= 4; ++i) n = (n << 8) | static_cast<unsigned char>(d[i]);
    return d.size() >= n + sim::kFrameOverhead;
}

// The blank before the key keeps it from matching the tail of a longer key. The 2 added to the
// key's length skips that blank and the equals sign. A missing key gives an empty text, and a
// value with no blank or newline after it runs to the end.
std::string Field(const std::string& line, const std::string& key) {
    std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return std::string();
    at += key.size() + 2;
    return line.substr(at, line.find_first_of(" \n", at) - at);
}

// Each test gets its own child process, folder, link and control port, so faults and settings made
// in one test do not reach another. A value of -1 in pid_, serial_ or control_ means there is
// nothing to clean up.
class SimProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char dir[] = "/tmp/sim-pty-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        link_ = dir_ + "/com5";
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe, which is how its READY line gets here.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = SimProgram();
        std::string readyFile = dir_ + "/ready";
        const char* argv[] = {program.c_str(), "--link", link_.c_str(), "--ready-file", readyFile.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0)
            << program;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its write end, or a child that dies early would never show as
        // end of file and the read below would last its full 10 s.
        close(out[1]);
        // The line is awaited before anything else because it carries the control port, and
        // OpenPort needs the link to exist.
        ready_ = ReadUntil(out[0], 10000, [](const std::string& d) { return d.find('\n') != std::string::npos; });
        close(out[0]);
        ASSERT_EQ(ready_.rfind("READY ", 0), 0u) << ready_;
        port_ = std::atoi(Field(ready_, "control").c_str());
        ASSERT_GT(port_, 0);
        OpenPort();
    }

    void TearDown() override {
        if (serial_ >= 0) close(serial_);
        if (control_ >= 0) close(control_);
        // The check matters: kill with -1 would signal all processes this user may signal. Tests
        // that have already reaped the child set pid_ to -1, and a failed SetUp can leave it there
        // too.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // rmdir removes only an empty folder, so the ready file and the link have to go first.
        unlink((dir_ + "/ready").c_str());
        unlink(link_.c_str());
        rmdir(dir_.c_str());
    }

    // The driver's way in: open the link, raw mode, then the "*" of the serial open.
    void OpenPort() {
        if (serial_ >= 0) close(serial_);
        serial_ = open(link_.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(serial_, 0) << link_;
        termios tio{};
        tcgetattr(serial_, &tio);
        // Raw mode turns off echo, line buffering and newline translation, any of which would
        // alter or hold back the binary frames.
        cfmakeraw(&tio);
        tcsetattr(serial_, TCSANOW, &tio);
        ASSERT_EQ(write(serial_, "*", 1), 1);
    }

    // Returns early with the first whole frame, or with the partial bytes once the time is up.
    // Tests use a short timeoutMs to catch a reply in the middle.
    std::string Transact(const std::string& payload, int timeoutMs = 3000) {
        std::string frame = sim::EncodeFrame(payload);
        EXPECT_EQ(write(serial_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
        return ReadUntil(serial_, timeoutMs, WholeFrame);
    }

    std::string Control(const std::string& line) {
        // The connection is made on first use and then kept, so later lines travel over the same
        // socket.
        if (control_ < 0) {
            control_ = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<std::uint16_t>(port_));
            EXPECT_EQ(connect(control_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        }
        std::string text = line + "\n";
        EXPECT_EQ(send(control_, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
        std::string answer = ReadUntil(control_, 5000, [](const std::string& d) { return d.find('\n') != std::string::npos; });
        // The newline is cut off. After a time-out there is none, and the partial text comes back
        // whole.
        return answer.substr(0, answer.find('\n'));
    }

    std::string dir_, link_, ready_;
    pid_t pid_ = -1;
    int port_ = 0;
    int serial_ = -1;
    int control_ = -1;
};

}  // namespace

TEST_F(SimProgramTest, AnswersVersionThroughThePseudoTerminal) {
    EXPECT_EQ(Transact("version"), sim::EncodeFrame("version 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345"));
    std::ifstream file(dir_ + "/ready");
    std::string line;
    std::getline(file, line);
    // getline drops the newline that ready_ still holds.
    EXPECT_EQ(line + "\n", ready_);
    EXPECT_EQ(Field(ready_, "link"), link_);
}

TEST_F(SimProgramTest, ControlChannelSteersTheInstrument) {
    EXPECT_EQ(Control("set serial 4711"), "OK");
    EXPECT_EQ(Control("trigger"), "OK");
    EXPECT_EQ(Transact("SerialNum Get Inst"), sim::EncodeFrame("SerialNum 0x0 4711"));
    EXPECT_EQ(Transact("meas done?"), sim::EncodeFrame("meas 0x0"));
    // Blanks separate the fields, so the one inside the match text is written %20. The number in
    // the answer is the command's place in the log counted from 0: SerialNum is 0, meas is 1.
    EXPECT_EQ(Control("wait match=meas%20done? timeout=100"), "OK 1");
    EXPECT_EQ(Control("wait match=CalWhite timeout=50"), "ERR timeout");
    EXPECT_EQ(Control("log"), "OK 2");
}

// A request the simulator cannot carry out is answered, and the program serves on.
TEST_F(SimProgramTest, SizeTooLargeIsAnsweredAndTheProgramServesOn) {
    EXPECT_EQ(Control("file fill . l 447777777777777777").rfind("ERR ", 0), 0u);
    EXPECT_EQ(Control("ping"), "OK");
    EXPECT_EQ(Transact("version"), sim::EncodeFrame("version 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345"));
}

// A wait answers as soon as the command arrives, not at its time-out.
TEST_F(SimProgramTest, WaitAnswersWhenTheCommandArrives) {
    std::string request = "wait match=Meas timeout=5000\n";
    // This opens control_ for the raw send below and uses up its own answer, so the next line read
    // belongs to the wait.
    Control("ping");
    // Control would block for the answer before the awaited command could be sent, so the request
    // goes out by hand.
    ASSERT_EQ(send(control_, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    auto start = Clock::now();
    Transact("Meas");
    std::string answer = ReadUntil(control_, 5000, [](const std::string& d) { return d.find('\n') != std::string::npos; });
    EXPECT_EQ(answer, "OK 0\n");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
}

TEST_F(SimProgramTest, SplitReplyArrivesInPiecesWithItsGaps) {
    ASSERT_EQ(Control("fault chunk=5 gap=60"), "OK");
    auto start = Clock::now();
    std::string frame = sim::EncodeFrame("GUI 0x0 MAIN 0");
    ASSERT_EQ(frame.size(), 20u);
    // Told by the time the last piece comes: a loaded machine may let pieces pile up
    // before they are read, but never lets the last one come sooner.
    EXPECT_EQ(Transact("GUI Get"), frame);
    // Three gaps of 60 ms, less the simulator's millisecond rounding.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(3 * 60 - 3));
}

// A test that left half a frame or an unread reply behind does not spoil the next one.
TEST_F(SimProgramTest, ResetForgetsHalfFramesAndUnreadReplies) {
    ASSERT_EQ(Control("fault delay=50"), "OK");
    std::string frame = sim::EncodeFrame("GUI Get");
    ASSERT_EQ(write(serial_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    // Six bytes leave a frame begun but not finished, on top of the whole one whose reply is never
    // read.
    ASSERT_EQ(write(serial_, frame.data(), 6), 6);
    ASSERT_EQ(Control("reset"), "OK");
    EXPECT_EQ(Transact("version"), sim::EncodeFrame("version 0x0 Vo4d Zu47VE+ZUZ FW 2.10.345"));
    // Only the version command is counted, so the reset has emptied the log as well.
    EXPECT_EQ(Control("log"), "OK 1");
}

// After a drop the old descriptor is dead and the link names a fresh terminal.
TEST_F(SimProgramTest, DropHangsUpAndRelinks) {
    std::string before = Field(ready_, "pty");
    ASSERT_EQ(Control("drop"), "OK");
    char target[PATH_MAX] = {};
    ASSERT_GT(readlink(link_.c_str(), target, sizeof target - 1), 0);
    EXPECT_NE(std::string(target), before);
    // Cleared first so that the EIO checked below can only come from this write.
    errno = 0;
    EXPECT_EQ(write(serial_, "*", 1), -1);
    EXPECT_EQ(errno, EIO);
    OpenPort();
    // The reply's text starts after five leading bytes, and "version 0x0" is 11 characters long.
    EXPECT_EQ(Transact("version").substr(5, 11), "version 0x0");
}

TEST_F(SimProgramTest, StopsCleanlyOnSigtermAndRemovesTheLink) {
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
    // The child is already reaped, so TearDown must not signal a process number that may by now
    // belong to another process.
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st{};
    // lstat looks at the link itself. stat would also fail on a link left dangling and so would
    // miss one that was not removed.
    EXPECT_NE(lstat(link_.c_str(), &st), 0);
}

TEST_F(SimProgramTest, QuitRequestStopsIt) {
    EXPECT_EQ(Control("quit"), "OK");
    int status = 0;
    ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
