/*
 * Opens a pseudo-terminal pair, makes the slave raw and the master non-blocking, then points the
 * symlink at the slave. Open closes an earlier pair first, so Reopen is just Open with the
 * remembered link. Close leaves link_ and the symlink in place, and the destructor removes the
 * symlink.
 */
#include "sim/pty/pty_port.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

PtyPort::~PtyPort() {
    Close();
    if (!link_.empty()) unlink(link_.c_str());
}

bool PtyPort::Open(const std::string& link, std::string& error) {
    Close();
    link_ = link;
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of this process.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return error = Errno("posix_openpt"), false;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        // The error text is built before Close, whose own calls could change errno.
        error = Errno("grantpt/unlockpt");
        Close();
        return false;
    }
    char name[256];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = Errno("ptsname_r");
        Close();
        return false;
    }
    slavePath_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error = Errno("open slave");
        Close();
        return false;
    }
    // Raw before anyone can write: no echo, no line editing, no CR/LF translation.
    termios tio{};
    if (tcgetattr(slave_, &tio) != 0) {
        error = Errno("tcgetattr");
        Close();
        return false;
    }
    cfmakeraw(&tio);
    cfsetspeed(&tio, B115200);
    if (tcsetattr(slave_, TCSANOW, &tio) != 0) {
        error = Errno("tcsetattr");
        Close();
        return false;
    }
    int flags = fcntl(master_, F_GETFL);
    // With O_NONBLOCK an empty or full master returns EAGAIN, so the server's select loop never
    // hangs in a read or write on it.
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    if (!link_.empty()) {
        // Replace the link in one step, so an opener never finds it missing.
        std::string temp = link_ + ".new";
        // symlink fails if the name exists, so a leftover is removed first; having none to remove
        // is fine.
        unlink(temp.c_str());
        if (symlink(slavePath_.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), link_.c_str()) != 0) {
            error = Errno("symlink");
            Close();
            return false;
        }
    }
    return true;
}

void PtyPort::Flush() {
    if (slave_ >= 0) tcflush(slave_, TCIOFLUSH);
}

void PtyPort::Close() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    // -1 marks both descriptors as closed, so a second Close does nothing.
    slave_ = master_ = -1;
    slavePath_.clear();
}

}  // namespace sim
