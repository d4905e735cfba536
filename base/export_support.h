// Small helpers shared by the export bodies.
#pragma once

#include <cstring>
#include <string>

// Records 20481 "Instrument Not Connected" and returns the export's failure value.
void RecordNotConnected();
template <class R>
R NotConnected(R failure) {
    RecordNotConnected();
    return failure;
}

// A text returned to the host from one operation's own buffer: it stays as it is
// until the same operation runs again, and is never freed while the library is loaded.
// The buffer is fixed, so a host still reading it while another thread refreshes it
// reads bytes of one text or the other, never freed memory.
template <size_t N>
class ReturnedText {
public:
    const char* Set(const std::string& text) {
        size_t n = text.size() < N - 1 ? text.size() : N - 1;
        memcpy(buf_, text.data(), n);
        buf_[n] = '\0';
        return buf_;
    }
    const char* Get() const { return buf_; }

private:
    char buf_[N] = {};
};
