// Status poll benchmark, through the real DLL connected to the simulator program over
// a COM port: the CPU time this process uses while the driver sits connected and
// idle (the status thread polling), and the time from a measurement triggered on the
// instrument to IsDataReady. Run under wine with SPECTRO_SOURCE or SPECTRO_SIM set,
// like the link tests. Argument: the idle seconds (default 60).
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_common.h"
#include "support/dll_sandbox.h"
#include "support/link_fakes.h"
#include "support/link_sim_process.h"

namespace {

using IntFn = int (*)();

constexpr int kComPort = 44;
constexpr int kTriggers = 20;
constexpr double kCycleMs = 250.0;

bool Request(linktest::SimProcess& sim, const std::string& line) {
    std::string answer;
    return sim.Request(line, answer) && answer.rfind("OK", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
    linktest::WinsockScope winsock;
    bench::SimDriver rig;
    if (!rig.Start(kComPort, "benchstatus")) return 1;
    linktest::SimProcess& sim = rig.Sim();
    DllSandbox& dll = rig.Dll();
    auto connect = dll.Get<IntFn>("Connect");
    auto disconnect = dll.Get<IntFn>("Disconnect");
    auto ready = dll.Get<IntFn>("IsDataReady");
    auto value = dll.Get<float (*)(int, int)>("GetSpectralData");
    if (!connect || connect() != 1) {
        std::printf("connect failed\n");
        return 1;
    }

    // Idle: nothing but the status thread's polls.
    double cpu0 = bench::ProcessCpuMs(), wall0 = bench::NowMs();
    Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    double cpu = bench::ProcessCpuMs() - cpu0, wall = bench::NowMs() - wall0;
    std::printf("idle connected %.1f s: process CPU %.1f ms = %.3f%% of one core (target below 1%%)\n", wall / 1000,
                cpu, 100.0 * cpu / wall);

    // Trigger to IsDataReady, each trigger at another phase of the poll cycle.
    std::vector<double> latencies;
    for (int i = 0; i < kTriggers; ++i) {
        if (!Request(sim, "clearlog") || !Request(sim, "wait match=meas* timeout=3000")) {
            std::printf("simulator control failed\n");
            return 1;
        }
        Sleep(static_cast<DWORD>(kCycleMs * i / kTriggers));
        double start = bench::NowMs();
        Request(sim, "trigger");
        while (!ready() && bench::NowMs() - start < 3000) Sleep(1);
        latencies.push_back(bench::NowMs() - start);
        value(0, 0);
    }
    std::sort(latencies.begin(), latencies.end());

    // One exchange, for scale: the host's pass-through of one command.
    auto send = dll.Get<const char* (*)(const char*, int)>("SendCommand");
    const bench::Figures exchange = bench::Measure(kTriggers, [&] {
        send("SerialNum Get Inst", 3000);
        return true;
    });
    std::printf("one exchange (SendCommand): median %.1f ms\n", exchange.medianMs);
    std::printf("trigger to IsDataReady over %d triggers: median %.1f ms, worst %.1f ms "
                "(target at most one poll cycle of %.0f ms plus one exchange)\n",
                kTriggers, latencies[latencies.size() / 2], latencies.back(), kCycleMs);
    disconnect();
    return 0;
}
