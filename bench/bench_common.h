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

struct Figures {
    double perSecond = 0, medianMs = 0;
    int failures = 0;
};

// Runs `exchange` `rounds` times; it returns false for a failed round.
template <class Exchange>
Figures Measure(int rounds, Exchange exchange) {
    std::vector<double> trips;
    Figures figures;
    const double start = NowMs();
    for (int i = 0; i < rounds; ++i) {
        const double a = NowMs();
        if (!exchange()) ++figures.failures;
        trips.push_back(NowMs() - a);
    }
    const double elapsed = NowMs() - start;
    std::sort(trips.begin(), trips.end());
    figures.medianMs = trips[trips.size() / 2];
    figures.perSecond = rounds * 1000.0 / elapsed;
    return figures;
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
