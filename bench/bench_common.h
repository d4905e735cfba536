// Measuring shared by the benchmarks: a monotonic clock, this process's CPU time, and
// the rate and median round trip of a repeated exchange.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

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

}  // namespace bench
