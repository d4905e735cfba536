// Stress run of the real DLL against the simulator program on a COM port: host
// threads calling the exports, one thread connecting and disconnecting, the driver's
// own status thread, and the simulator misbehaving by a fault plan. Every reply the
// host gets is checked against the command it sent.
//
//   bench_stress SECONDS [PLAN[,PLAN...]]
//
// The plans share the run time in turn (default: clean). Prints, per plan, the calls
// made, the replies checked, the mismatches, the lock failures (20497) and the
// longest call. Exits 1 on a mismatch, 2 on a crash, 3 when a call has not returned
// after 60 s (a deadlock) or the threads do not end. Run under wine with SPECTRO_SIM or
// SPECTRO_SOURCE set, like the link tests.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "bench_common.h"
#include "control/command_reply.h"
#include "stress_plans.h"
#include "support/dll_sandbox.h"
#include "support/link_fakes.h"
#include "support/link_sim_process.h"

namespace {

using stress::kPlanCount;
using stress::kPlans;

constexpr int kHostThreads = 4;
constexpr int kThreads = kHostThreads + 1;  // and the connect/disconnect thread
constexpr int kCommandTimeoutMs = 3000;
constexpr double kDeadlockMs = 60000;
constexpr DWORD kJoinLimitMs = 120000;
constexpr int kMismatchesShown = 20;

// Commands without side effects, each with the one reply it must get; the replies
// are taken from a clean exchange before the run.
struct Expected {
    const char* command;
    std::string reply;
};

struct Figures {
    std::atomic<long long> calls{0}, checked{0}, mismatches{0}, lockFailures{0}, failed{0};
    std::atomic<long long> connects{0}, connectFailures{0};
    std::mutex longestMutex;
    double longestMs = 0;
    const char* longestCall = "";
};

using IntFn = int (*)();

struct Exports {
    IntFn connect, disconnect, isConnected, isDataReady, measure;
    const char* (*send)(const char*, int);
    const char* (*execute)(const char*);
    const char* (*getOption)(const char*);
    const char* (*measAttributes)();
    const char* (*configuration)();
    float (*spectral)(int, int);
    int (*lastErrorCode)();
};

std::vector<Figures> g_figures(kPlanCount);
std::vector<int> g_runPlans;          // indices into kPlans, in run order
std::atomic<std::size_t> g_slot{0};   // index into g_runPlans
std::atomic<int> g_current{0};        // index into kPlans: g_runPlans[g_slot]
std::atomic<bool> g_stop{false};
// When each thread's call in progress started (0 between calls), and which it is.
std::atomic<long long> g_callStartedMs[kThreads];
std::atomic<const char*> g_callName[kThreads];
thread_local int t_slot = 0;
std::mutex g_printMutex;
std::mutex g_sendMutex;     // SendCommand and the copy of its text
std::mutex g_executeMutex;  // Execute and the copy of its text
HANDLE g_stopEvent = nullptr;
Exports g_dll;
std::vector<Expected> g_expected;

void Finished(const char* call, double ms) {
    Figures& f = g_figures[g_current.load()];
    ++f.calls;
    std::lock_guard<std::mutex> lock(f.longestMutex);
    if (ms > f.longestMs) {
        f.longestMs = ms;
        f.longestCall = call;
    }
}

template <class Call>
auto Timed(const char* name, double& ms, Call call) {
    const double start = bench::NowMs();
    g_callName[t_slot] = name;
    g_callStartedMs[t_slot] = static_cast<long long>(start);
    auto result = call();
    g_callStartedMs[t_slot] = 0;
    ms = bench::NowMs() - start;
    Finished(name, ms);
    return result;
}

template <class Call>
auto Timed(const char* name, Call call) {
    double ms;
    return Timed(name, ms, call);
}

bool Pause(DWORD ms) { return WaitForSingleObject(g_stopEvent, ms) == WAIT_TIMEOUT; }

void Mismatch(const char* command, const std::string& expected, const std::string& got) {
    Figures& f = g_figures[g_current.load()];
    if (++f.mismatches > kMismatchesShown) return;
    std::lock_guard<std::mutex> lock(g_printMutex);
    std::printf("MISMATCH [%s] %s: expected \"%s\", got \"%s\"\n", kPlans[g_current.load()].name, command,
                expected.c_str(), got.c_str());
    std::fflush(stdout);
}

// The reply to a command under way from firstSlot, the slot current before the call,
// to the slot current now.
bool SameOrCut(const std::string& expected, const std::string& got, std::size_t firstSlot) {
    return stress::SameOrCut(expected, got, g_runPlans, firstSlot, g_slot.load());
}

// A failed call: a lock failure when it waited the lock's whole time and says so.
void Failed(double ms) {
    Figures& f = g_figures[g_current.load()];
    ++f.failed;
    if (ms >= 14000 && g_dll.lastErrorCode() == err::kLockPort) ++f.lockFailures;
}

DWORD WINAPI HostThread(LPVOID param) {
    const int index = static_cast<int>(reinterpret_cast<INT_PTR>(param));
    t_slot = index;
    unsigned round = 0;
    while (!g_stop) {
        if (!Timed("IsConnected", g_dll.isConnected)) {
            Pause(20);
            continue;
        }
        const Expected& e = g_expected[(static_cast<unsigned>(index) + round++) % g_expected.size()];
        Figures& f = g_figures[g_current.load()];
        double ms = 0;
        std::string reply;
        std::size_t firstSlot;
        {
            std::lock_guard<std::mutex> turn(g_sendMutex);
            firstSlot = g_slot.load();
            reply = Timed("SendCommand", ms, [&] { return std::string(g_dll.send(e.command, kCommandTimeoutMs)); });
        }
        if (reply.empty()) {
            Failed(ms);
        } else {
            ++f.checked;
            if (!SameOrCut(e.reply, reply, firstSlot)) Mismatch(e.command, e.reply, reply);
        }
        if (index == 0) {
            // The interpreter's pass-through returns the payload alone.
            const Expected& name = g_expected.back();
            std::string payload;
            {
                std::lock_guard<std::mutex> turn(g_executeMutex);
                firstSlot = g_slot.load();
                payload = Timed("Execute", ms, [&] { return std::string(g_dll.execute(name.command)); });
            }
            const std::string want = ReplyPayload(name.reply);
            if (payload.empty()) {
                Failed(ms);
            } else {
                ++f.checked;
                if (!SameOrCut(want, payload, firstSlot)) Mismatch(name.command, want, payload);
            }
            if (round % 16 == 0 && !Timed("Measure", ms, g_dll.measure)) Failed(ms);
        }
        Timed("GetOption", [] { return g_dll.getOption("Connection_Method"); });
        Timed("GetMeasAttributes", g_dll.measAttributes);
        Timed("GetConfiguration", g_dll.configuration);
        Timed("IsDataReady", g_dll.isDataReady);
        Timed("GetSpectralData", [&] { return g_dll.spectral(0, static_cast<int>(round % 31)); });
    }
    return 0;
}

DWORD WINAPI ConnectThread(LPVOID) {
    t_slot = kHostThreads;
    unsigned round = 0;
    while (!g_stop) {
        const int connected = Timed("Connect", g_dll.connect);
        Figures& f = g_figures[g_current.load()];
        ++(connected == 1 ? f.connects : f.connectFailures);
        if (!Pause(300 + (round++ * 397) % 1500)) break;
        Timed("Disconnect", g_dll.disconnect);
        Pause(50);
    }
    return 0;
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
    std::printf("CRASH: exception 0x%08lX at %p\n", info->ExceptionRecord->ExceptionCode,
                info->ExceptionRecord->ExceptionAddress);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 2);
    return EXCEPTION_EXECUTE_HANDLER;
}

bool ParsePlans(const char* text) {
    std::string list = text;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        const int index = stress::PlanIndex(name);
        if (index < 0) {
            std::printf("unknown plan \"%s\"; plans:", name.c_str());
            for (const stress::Plan& p : kPlans) std::printf(" %s", p.name);
            std::printf("\n");
            return false;
        }
        g_runPlans.push_back(index);
        start = end + 1;
    }
    return true;
}

void PrintFigures(const std::vector<double>& seconds) {
    std::printf("%-10s %7s %10s %9s %10s %13s %8s %9s %17s\n", "plan", "seconds", "calls", "checked", "mismatches",
                "lock-failures", "failed", "connects", "longest call");
    for (std::size_t i = 0; i < g_runPlans.size(); ++i) {
        Figures& f = g_figures[g_runPlans[i]];
        std::printf("%-10s %7.0f %10lld %9lld %10lld %13lld %8lld %4lld/%-4lld %8.0f ms %s\n",
                    kPlans[g_runPlans[i]].name, seconds[i], f.calls.load(), f.checked.load(), f.mismatches.load(),
                    f.lockFailures.load(), f.failed.load(), f.connects.load(),
                    f.connects.load() + f.connectFailures.load(), f.longestMs, f.longestCall);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::atoi(argv[1]) <= 0) {
        std::printf("usage: bench_stress SECONDS [PLAN[,PLAN...]]\n");
        return 1;
    }
    const int seconds = std::atoi(argv[1]);
    if (!ParsePlans(argc > 2 ? argv[2] : "clean")) return 1;
    SetUnhandledExceptionFilter(OnCrash);
    g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    linktest::WinsockScope winsock;
    linktest::SimProcess sim;
    std::string error;
    const int comPort = 200 + static_cast<int>(GetCurrentProcessId() % 50);
    if (!sim.Start(comPort, error, seconds + 300)) {
        std::printf("simulator: %s\n", error.c_str());
        return 1;
    }
    std::string answer;
    // Names the instrument answers with, so a reply to one command never looks like
    // a reply to another.
    if (!sim.Request("set serial SN-STRESS-0042", answer) || !sim.Request("set name StressUnit", answer)) {
        std::printf("simulator control failed\n");
        return 1;
    }

    const std::string root = MakeTempFolder("benchstress");
    const std::string data = root + "\\data";
    CreateDirectoryA(data.c_str(), nullptr);
    WritePrivateProfileStringA("Options", "Connection", ("COM" + std::to_string(comPort) + " Dize").c_str(),
                               (data + "\\Zu47VE+ZUZ.ini").c_str());
    DllSandbox dll(root + "\\host", "[Data]\r\nPath=" + data + "\r\n[Options]\r\n");
    if (!dll.Load()) {
        std::printf("cannot load the driver from %s\n", dll.DllPath().c_str());
        return 1;
    }
    g_dll = Exports{dll.Get<IntFn>("Connect"),
                    dll.Get<IntFn>("Disconnect"),
                    dll.Get<IntFn>("IsConnected"),
                    dll.Get<IntFn>("IsDataReady"),
                    dll.Get<IntFn>("Measure"),
                    dll.Get<const char* (*)(const char*, int)>("SendCommand"),
                    dll.Get<const char* (*)(const char*)>("Execute"),
                    dll.Get<const char* (*)(const char*)>("GetOption"),
                    dll.Get<const char* (*)()>("GetMeasAttributes"),
                    dll.Get<const char* (*)()>("GetConfiguration"),
                    dll.Get<float (*)(int, int)>("GetSpectralData"),
                    dll.Get<IntFn>("GetLastErrorCode")};
    if (!g_dll.connect || !g_dll.disconnect || !g_dll.isConnected || !g_dll.isDataReady || !g_dll.measure ||
        !g_dll.send || !g_dll.execute || !g_dll.getOption || !g_dll.measAttributes || !g_dll.configuration ||
        !g_dll.spectral || !g_dll.lastErrorCode) {
        std::printf("the driver lacks its exports\n");
        return 1;
    }

    // Every plan's line is tried while nothing talks to the instrument yet.
    for (int i : g_runPlans) {
        if (kPlans[i].request != nullptr && (!sim.Request(kPlans[i].request, answer) || answer.rfind("OK", 0) != 0)) {
            std::printf("the simulator refuses plan %s: %s\n", kPlans[i].name, answer.c_str());
            return 1;
        }
        sim.Request("clearfaults", answer);
    }

    if (g_dll.connect() != 1) {
        std::printf("the first connect failed: %d\n", g_dll.lastErrorCode());
        return 1;
    }
    // The last entry is the one the interpreter thread also sends.
    for (const char* command : {"version", "SerialNum Get Inst", "SerialNum Get Cal", "System Query Aperture",
                                "Instrument Get Name"}) {
        const std::string reply = g_dll.send(command, kCommandTimeoutMs);
        const std::string echo = std::string(command).substr(0, std::string(command).find(' '));
        if (reply.compare(0, echo.size() + 1, echo + " ") != 0 || ParseReplyStatus(reply) != 0) {
            std::printf("no clean reply to \"%s\": \"%s\"\n", command, reply.c_str());
            return 1;
        }
        g_expected.push_back({command, reply});
    }

    g_current = g_runPlans[0];
    std::vector<HANDLE> threads;
    for (int i = 0; i < kHostThreads; ++i)
        threads.push_back(CreateThread(nullptr, 0, HostThread, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(i)), 0, nullptr));
    threads.push_back(CreateThread(nullptr, 0, ConnectThread, nullptr, 0, nullptr));
    for (HANDLE t : threads) {
        if (t == nullptr) {
            std::printf("cannot start the threads\n");
            return 1;
        }
    }

    const double start = bench::NowMs();
    const double sliceMs = seconds * 1000.0 / static_cast<double>(g_runPlans.size());
    std::vector<double> planSeconds(g_runPlans.size(), 0.0);
    std::size_t slot = 0;
    double lastArm = 0;
    bool deadlock = false;
    for (double now = start; now - start < seconds * 1000.0; now = bench::NowMs()) {
        const std::size_t due = std::min(g_runPlans.size() - 1, static_cast<std::size_t>((now - start) / sliceMs));
        if (due != slot) {
            // Armed faults are spent by the next command, so a plan's faults end with
            // it. Clearing them would also end a busy operation under way, and its
            // poll would then get an honest "unknown command". A short length field is
            // the exception: spent by the next plan's first command, it would cut a
            // reply that plan does not allow to be cut, so it is cleared before that
            // plan begins. Only the busy plan starts busy operations, and one under way
            // by then would have outlasted a whole slice.
            if (kPlans[g_runPlans[slot]].lengthCut != 0) sim.Request("clearfaults", answer);
            sim.Request("clearlog", answer);
            lastArm = 0;  // a plan's first fault comes at its start
            slot = due;
            g_current = g_runPlans[slot];
            g_slot = slot;
        }
        const stress::Plan& plan = kPlans[g_runPlans[slot]];
        if (plan.request != nullptr && now - lastArm >= plan.everyMs) {
            sim.Request(plan.request, answer);
            lastArm = now;
        }
        planSeconds[slot] = (std::min(now - start, (slot + 1) * sliceMs) - slot * sliceMs) / 1000.0;
        for (int t = 0; t < kThreads && !deadlock; ++t) {
            const long long started = g_callStartedMs[t];
            if (started != 0 && now - static_cast<double>(started) > kDeadlockMs) {
                std::printf("DEADLOCK: %s on thread %d has not returned for %.0f s\n", g_callName[t].load(), t,
                            kDeadlockMs / 1000);
                deadlock = true;
            }
        }
        if (deadlock) break;
        Sleep(100);
    }
    g_stop = true;
    SetEvent(g_stopEvent);
    if (deadlock) {
        PrintFigures(planSeconds);
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    if (WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, kJoinLimitMs) != WAIT_OBJECT_0) {
        std::printf("DEADLOCK: the threads did not end within %lu s\n", kJoinLimitMs / 1000);
        PrintFigures(planSeconds);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    for (HANDLE t : threads) CloseHandle(t);
    g_dll.disconnect();
    dll.Unload();

    PrintFigures(planSeconds);
    long long mismatches = 0;
    for (int i : g_runPlans) mismatches += g_figures[i].mismatches;
    return mismatches == 0 ? 0 : 1;
}
