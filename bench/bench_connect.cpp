// Connect benchmark: how long the real DLL takes to connect to the simulator program
// over a COM port, then commands per second and the median round trip of SendCommand
// through the exports and the port lock, beside Transact alone on the serial link,
// in one run on the same pseudo-terminal. Run under wine with SPECTRO_SOURCE or
// SPECTRO_SIM set, like the link tests.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench_common.h"
#include "link/bluetooth.h"
#include "support/dll_sandbox.h"
#include "support/link_sim_process.h"

namespace {

constexpr int kRounds = 300;
constexpr int kConnects = 5;

void Print(const char* what, const bench::Figures& f) {
    std::printf("%-34s %7.0f /s, median %8.3f ms, %d failed\n", what, f.perSecond, f.medianMs, f.failures);
}

}  // namespace

int main() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    std::string error;
    linktest::SimProcess sim;
    if (!sim.Start(50 + static_cast<int>(GetCurrentProcessId() % 150), error)) {
        std::printf("simulator unavailable: %s\n", error.c_str());
        return 1;
    }
    char port[32];
    std::snprintf(port, sizeof port, "COM%d", sim.ComPort());

    const std::string root = MakeTempFolder("bench-connect");
    const std::string data = root + "\\data";
    CreateDirectoryA(data.c_str(), nullptr);
    WritePrivateProfileStringA("Options", "Connection", (std::string(port) + " Dize").c_str(),
                               (data + "\\Zu47VE+ZUZ.ini").c_str());
    {
        DllSandbox dll(root + "\\host", "[Data]\r\nPath=" + data + "\r\n");
        if (!dll.Load()) {
            std::printf("cannot load the driver from %s\n", dll.DllPath().c_str());
            return 1;
        }
        auto connect = dll.Get<int (*)()>("Connect");
        auto disconnect = dll.Get<int (*)()>("Disconnect");
        auto send = dll.Get<const char* (*)(const char*, int)>("SendCommand");
        auto setConfiguration = dll.Get<int (*)(const char*)>("SetConfiguration");
        if (!connect || !disconnect || !send || !setConfiguration) {
            std::printf("the driver lacks its exports\n");
            return 1;
        }
        Print("Connect (identify and prepare)", bench::Measure(kConnects, [&] { return connect() == 1; }));
        // Without the status thread's polls the figures show the command path alone.
        setConfiguration("STOP_POLL");
        Print("SendCommand(\"version\") export", bench::Measure(kRounds, [&] {
                  return std::string(send("version", 3000)).rfind("version 0x0 ", 0) == 0;
              }));
        disconnect();
    }

    CBluetooth link;
    const ULONGLONG openStart = GetTickCount64();
    if (!link.OpenPort(port)) {
        std::printf("serial link cannot open %s: %s\n", port, link.GetErrorText().c_str());
        return 1;
    }
    std::printf("%-34s %7llu ms\n", "OpenPort on the link", GetTickCount64() - openStart);
    std::string reply;
    Print("Transact(\"version\") on the link", bench::Measure(kRounds, [&] {
              return link.Transact("version", reply, 3000, 0) == 1 && reply.rfind("version 0x0 ", 0) == 0;
          }));
    link.ClosePort();
    return 0;
}
