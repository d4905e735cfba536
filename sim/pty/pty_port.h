// A pseudo-terminal in raw mode that stands for the instrument's serial port. The
// simulator keeps its own slave descriptor open, so the master never sees a hang-up
// when the driver closes and reopens the port; dropping the link means closing both
// and opening a fresh pair, re-pointing the link symlink at the new slave.
#pragma once

#include <string>

namespace sim {

class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // link: a path to symlink to the slave (a wine dosdevices entry), or empty.
    bool Open(const std::string& link, std::string& error);
    void Close();
    bool Reopen(std::string& error) { return Open(link_, error); }
    // Discards what the driver wrote and the simulator has not read, and the reverse.
    void Flush();

    int Master() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string link_;
};

}  // namespace sim
