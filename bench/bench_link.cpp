// Link benchmark: commands per second and the median round trip of Transact over the
// serial link to the simulator program, beside the same exchange by a minimal raw
// client on the same pseudo-terminal; then the CPU time each link uses while one
// Receive waits 2 s for a reply that never comes. Run under wine with SPECTRO_SOURCE
// or SPECTRO_SIM set, like the link tests.
//
// The driver and the raw client take turns in short blocks of rounds, each pair of
// blocks in the other order from the last, so load from other programs on a shared
// machine falls on both alike and one run gives a fair ratio of their medians. Both
// hold the port open at once (wine does not refuse a second handle of a serial port),
// so a turn costs no open.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "link/bcp_frame.h"
#include "support/link_rig.h"

namespace {

constexpr int kWarmUpRounds = 20;
constexpr int kBlockRounds = 20;
constexpr int kPairsPerTenth = 10;

// The least a client must do: write the frame, read the header, read the rest.
bool RawExchange(HANDLE port, const std::string& packet) {
    DWORD n = 0;
    if (!WriteFile(port, packet.data(), static_cast<DWORD>(packet.size()), &n, nullptr) || n != packet.size())
        return false;
    char header[5];
    if (!ReadFile(port, header, 5, &n, nullptr) || n != 5) return false;
    std::vector<char> rest(bcp::LengthField(header) + 1);
    return ReadFile(port, rest.data(), static_cast<DWORD>(rest.size()), &n, nullptr) && n == rest.size();
}

void Print(const char* what, const bench::Figures& f) {
    std::printf("%-28s %5.0f commands/s, median %.3f ms, %d failed\n", what, f.perSecond, f.medianMs, f.failures);
}

}  // namespace

int main() {
    std::string error;
    auto serial = linktest::MakeRig("serial", error);
    if (!serial || !serial->Open()) {
        std::printf("serial rig unavailable: %s\n", error.c_str());
        return 1;
    }
    CTransport& link = serial->Link();
    char port[32];
    std::snprintf(port, sizeof port, "\\\\.\\COM%d", 50 + static_cast<int>(GetCurrentProcessId() % 150));
    HANDLE raw = CreateFileA(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        std::printf("raw client cannot open %s\n", port);
        return 1;
    }
    COMMTIMEOUTS timeouts;
    std::memset(&timeouts, 0, sizeof timeouts);
    timeouts.ReadTotalTimeoutConstant = 2000;
    SetCommTimeouts(raw, &timeouts);
    const std::string packet = bcp::BuildPacket("version", 7);
    std::string reply;
    auto driverExchange = [&] { return link.Transact("version", reply, 2000, 0) == 1; };
    auto rawExchange = [&] { return RawExchange(raw, packet); };

    bench::Trips warmUp, driver, client;
    warmUp.Run(kWarmUpRounds, driverExchange);
    warmUp.Run(kWarmUpRounds, rawExchange);
    std::vector<double> tenthRatios;
    for (int tenth = 0; tenth < 10; ++tenth) {
        bench::Trips driverTenth, clientTenth;
        for (int pair = 0; pair < kPairsPerTenth; ++pair) {
            if (pair % 2 == 0) {
                driverTenth.Run(kBlockRounds, driverExchange);
                clientTenth.Run(kBlockRounds, rawExchange);
            } else {
                clientTenth.Run(kBlockRounds, rawExchange);
                driverTenth.Run(kBlockRounds, driverExchange);
            }
        }
        tenthRatios.push_back(driverTenth.Summary().medianMs / clientTenth.Summary().medianMs);
        driver.Add(driverTenth);
        client.Add(clientTenth);
    }
    CloseHandle(raw);
    const bench::Figures d = driver.Summary(), c = client.Summary();
    Print("serial Transact(\"version\"):", d);
    Print("raw client, same exchange:", c);
    std::printf("driver/raw median round trip: %.3f (tenths of the run %.3f to %.3f); rate %.1f%%\n",
                d.medianMs / c.medianMs, *std::min_element(tenthRatios.begin(), tenthRatios.end()),
                *std::max_element(tenthRatios.begin(), tenthRatios.end()), 100.0 * d.perSecond / c.perSecond);

    for (const char* kind : {"serial", "bluetooth", "usbw", "usbq"}) {
        auto rig = std::string(kind) == "serial" ? std::move(serial) : linktest::MakeRig(kind, error);
        if (!rig || !rig->Open()) {
            std::printf("%-9s idle receive: rig unavailable %s\n", kind, error.c_str());
            continue;
        }
        std::string data;
        const double before = bench::ProcessCpuMs();
        const ULONGLONG start = GetTickCount64();
        rig->Link().Receive(data, 2000);
        const ULONGLONG waited = GetTickCount64() - start;
        std::printf("%-9s idle receive: waited %llu ms, CPU %.1f ms\n", kind, waited, bench::ProcessCpuMs() - before);
        rig->Link().ClosePort();
    }
    return 0;
}
