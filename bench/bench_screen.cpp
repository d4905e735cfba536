// Screen capture benchmark, through the real DLL connected to the simulator program
// over a COM port: the time of one "screenpng" from the first command to the written
// PNG file, and the share of it spent on the link, measured as the same commands
// exchanged raw (ExecuteBinary) with nothing done to their replies. Run under wine
// with SPECTRO_SOURCE or SPECTRO_SIM set, like the link tests. Argument: the captures
// (default 10).
#include <winsock2.h>
#include <windows.h>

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
using TextInFn = const char* (*)(const char*);
using BinaryFn = int (*)(const unsigned char*, int, int, unsigned char*, int);

constexpr int kComPort = 45;
constexpr int kBlocks = 8;

}  // namespace

int main(int argc, char** argv) {
    const int captures = argc > 1 ? std::atoi(argv[1]) : 10;
    linktest::WinsockScope winsock;
    bench::SimDriver rig;
    if (!rig.Start(kComPort, "benchscreen")) return 1;
    std::string answer;
    rig.Sim().Request("set display.blocks " + std::to_string(kBlocks), answer);
    DllSandbox& dll = rig.Dll();
    auto connect = dll.Get<IntFn>("Connect");
    auto disconnect = dll.Get<IntFn>("Disconnect");
    auto execute = dll.Get<TextInFn>("Execute");
    auto binary = dll.Get<BinaryFn>("ExecuteBinary");
    auto setConfiguration = dll.Get<int (*)(const char*)>("SetConfiguration");
    if (!connect || connect() != 1) {
        std::printf("connect failed\n");
        return 1;
    }
    // No status polls between the measured exchanges.
    setConfiguration("STOP_POLL");

    const std::string line = "screenpng " + MakeTempFolder("benchscreen-out") + "\\screen.png";
    const bench::Figures capture = bench::Measure(captures, [&] { return std::string(execute(line.c_str())) == "<00>"; });

    std::vector<unsigned char> reply(400000);
    const bench::Figures link = bench::Measure(captures, [&] {
        bool ok = true;
        for (int i = -1; i < kBlocks; ++i) {
            const std::string command = i < 0 ? "screen capture" : "screen capture " + std::to_string(i);
            ok &= binary(reinterpret_cast<const unsigned char*>(command.c_str()), 0, 3000, reply.data(),
                         static_cast<int>(reply.size())) > 0;
        }
        return ok;
    });

    std::printf("screenpng of 240 x 320 pixels in %d blocks, %d captures: median %.1f ms per capture (%d failed)\n",
                kBlocks, captures, capture.medianMs, capture.failures);
    std::printf("the same %d exchanges raw: median %.1f ms (%d failed), %.0f%% of a capture spent on the link\n",
                kBlocks + 1, link.medianMs, link.failures, 100.0 * link.medianMs / capture.medianMs);
    disconnect();
    return 0;
}
