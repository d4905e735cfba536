// Measuring shared by the benchmarks: a monotonic clock, this process's CPU time, and
// the rate and median round trip of a repeated exchange.
#pragma once

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/dll_sandbox.h"
#include "support/link_sim_process.h"

namespace bench {

// Milliseconds on the performance counter.
double NowMs();

// Kernel plus user time this process has used, in milliseconds.
double ProcessCpuMs();

// The middle value (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double perSecond = 0, medianMs = 0;
    int failures = 0;
};

// Round trips gathered over one or more blocks of rounds, so blocks of two exchanges
// can take turns and still be summed up each on its own.
class Trips {
public:
    // Runs `exchange` `rounds` times; it returns false for a failed round.
    template <class Exchange>
    void Run(int rounds, Exchange exchange) {
        for (int i = 0; i < rounds; ++i) {
            const double a = NowMs();
            if (!exchange()) ++failures_;
            const double trip = NowMs() - a;
            ms_.push_back(trip);
            totalMs_ += trip;
        }
    }
    // Takes in the rounds of another block.
    void Add(const Trips& other) {
        ms_.insert(ms_.end(), other.ms_.begin(), other.ms_.end());
        totalMs_ += other.totalMs_;
        failures_ += other.failures_;
    }
    // The rate over the time spent in the rounds, and their median.
    Figures Summary() const {
        Figures figures;
        if (ms_.empty()) return figures;
        figures.medianMs = Median(ms_);
        figures.perSecond = totalMs_ > 0 ? static_cast<double>(ms_.size()) * 1000.0 / totalMs_ : 0;
        figures.failures = failures_;
        return figures;
    }

private:
    std::vector<double> ms_;
    double totalMs_ = 0;
    int failures_ = 0;
};

// Runs `exchange` `rounds` times in one block; it returns false for a failed round.
template <class Exchange>
Figures Measure(int rounds, Exchange exchange) {
    Trips trips;
    trips.Run(rounds, exchange);
    return trips.Summary();
}

// The simulator program on COM<comPort> and the real DLL in a sandbox of its own whose
// connection setting names that port, loaded and ready for Connect.
class SimDriver {
public:
    // False, with the reason printed, when either cannot start.
    bool Start(int comPort, const std::string& folderName);
    linktest::SimProcess& Sim() { return sim_; }
    DllSandbox& Dll() { return *dll_; }

private:
    linktest::SimProcess sim_;
    std::unique_ptr<DllSandbox> dll_;
};

}  // namespace bench
