// Link benchmark: commands per second and the median round trip of Transact over the
// serial link to the simulator program, beside the same exchange by a minimal raw
// client on the same pseudo-terminal; then the CPU time each link uses while one
// Receive waits 2 s for a reply that never comes. Run under wine with SPECTRO_SOURCE
// or SPECTRO_SIM set, like the link tests.
//
// The port takes one opener at a time, so the driver and the raw client take turns in
// blocks of rounds, each pair in the other order from the last: load from other
// programs on the machine then falls on both alike, and the ratio of the medians of
// one run is a fair comparison.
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

constexpr int kBlocks = 10;
constexpr int kBlockRounds = 100;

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

// One block of the raw client on its own handle of the port; false when it cannot open it.
bool RawBlock(const char* port, bench::Trips& block) {
    HANDLE raw = CreateFileA(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (raw == INVALID_HANDLE_VALUE) return false;
    COMMTIMEOUTS timeouts;
    std::memset(&timeouts, 0, sizeof timeouts);
    timeouts.ReadTotalTimeoutConstant = 2000;
    SetCommTimeouts(raw, &timeouts);
    const std::string packet = bcp::BuildPacket("version", 7);
    block.Run(kBlockRounds, [&] { return RawExchange(raw, packet); });
    CloseHandle(raw);
    return true;
}

void Print(const char* what, const bench::Figures& f) {
    std::printf("%-28s %5.0f commands/s, median %.3f ms, %d failed\n", what, f.perSecond, f.medianMs, f.failures);
}

}  // namespace

int main() {
    std::string error;
    auto serial = linktest::MakeRig("serial", error);
    if (!serial) {
        std::printf("serial rig unavailable: %s\n", error.c_str());
        return 1;
    }
    CTransport& link = serial->Link();
    char port[32];
    std::snprintf(port, sizeof port, "\\\\.\\COM%d", 50 + static_cast<int>(GetCurrentProcessId() % 150));

    std::string reply;
    bench::Trips driver, client;
    std::vector<double> blockRatios;
    for (int b = 0; b < kBlocks; ++b) {
        bench::Trips driverBlock, clientBlock;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (b % 2 == 0)) {
                if (!serial->Open()) {
                    std::printf("serial link cannot open: %s\n", link.GetErrorText().c_str());
                    return 1;
                }
                driverBlock.Run(kBlockRounds, [&] { return link.Transact("version", reply, 2000, 0) == 1; });
                link.ClosePort();
            } else if (!RawBlock(port, clientBlock)) {
                std::printf("raw client cannot open %s\n", port);
                return 1;
            }
        }
        blockRatios.push_back(driverBlock.Summary().medianMs / clientBlock.Summary().medianMs);
        driver.Add(driverBlock);
        client.Add(clientBlock);
    }
    const bench::Figures d = driver.Summary(), c = client.Summary();
    Print("serial Transact(\"version\"):", d);
    Print("raw client, same exchange:", c);
    std::printf("driver/raw median round trip: %.3f (blocks %.3f to %.3f); rate %.1f%%\n", d.medianMs / c.medianMs,
                *std::min_element(blockRatios.begin(), blockRatios.end()),
                *std::max_element(blockRatios.begin(), blockRatios.end()), 100.0 * d.perSecond / c.perSecond);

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
