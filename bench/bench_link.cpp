// Link benchmark: commands per second and the median round trip of Transact over the
// serial link to the simulator program, beside the same exchange by a minimal raw
// client on the same pseudo-terminal; then the CPU time each link uses while one
// Receive waits 2 s for a reply that never comes. Run under wine with SPECTRO_SOURCE
// or SPECTRO_SIM set, like the link tests.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "link/bcp_frame.h"
#include "support/link_rig.h"

namespace {

constexpr int kRounds = 300;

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

}  // namespace

int main() {
    std::string error;
    auto serial = linktest::MakeRig("serial", error);
    if (!serial || !serial->Open()) {
        std::printf("serial rig unavailable: %s\n", error.c_str());
        return 1;
    }
    CTransport& link = serial->Link();
    std::string reply;
    const bench::Figures driver =
        bench::Measure(kRounds, [&] { return link.Transact("version", reply, 2000, 0) == 1; });
    std::printf("serial Transact(\"version\"): %.0f commands/s, median %.3f ms, %d failed\n", driver.perSecond,
                driver.medianMs, driver.failures);

    char port[32];
    std::snprintf(port, sizeof port, "\\\\.\\COM%d", 50 + static_cast<int>(GetCurrentProcessId() % 150));
    link.ClosePort();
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
    const bench::Figures client = bench::Measure(kRounds, [&] { return RawExchange(raw, packet); });
    CloseHandle(raw);
    std::printf("raw client, same exchange:  %.0f commands/s, median %.3f ms, %d failed\n", client.perSecond,
                client.medianMs, client.failures);
    std::printf("driver/raw rate: %.1f%%\n", 100.0 * driver.perSecond / client.perSecond);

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
