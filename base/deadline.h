// Elapsed times and time limits in milliseconds on the system's tick count
// (GetTickCount64, which does not wrap): the driver's one place for time-out
// arithmetic. A Deadline starts when it is made.
#pragma once

#include <windows.h>

class Stopwatch {
public:
    Stopwatch() : start_(GetTickCount64()) {}
    void Restart() { start_ = GetTickCount64(); }
    ULONGLONG ElapsedMs() const { return GetTickCount64() - start_; }

private:
    ULONGLONG start_;
};

class Deadline {
public:
    explicit Deadline(ULONGLONG limitMs) : limitMs_(limitMs) {}
    ULONGLONG ElapsedMs() const { return watch_.ElapsedMs(); }
    bool Passed() const { return ElapsedMs() >= limitMs_; }
    // What is left, 0 once passed; never more than a wait can take.
    DWORD RemainingMs() const {
        const ULONGLONG spent = ElapsedMs();
        if (spent >= limitMs_) return 0;
        const ULONGLONG left = limitMs_ - spent;
        return left < INFINITE ? static_cast<DWORD>(left) : INFINITE - 1;
    }

private:
    Stopwatch watch_;
    ULONGLONG limitMs_;
};
