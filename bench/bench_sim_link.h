// The driver's instrument object wired to an in-process simulator for a benchmark:
// the Bluetooth link's seam hands out a loopback TCP socket to a server that feeds
// `sim`. Lives for the whole run; Open connects the link.
#pragma once

#include "control/instrument.h"
#include "sim/core/instrument.h"
#include "support/link_fakes.h"
#include "support/link_servers.h"

namespace bench {

struct SimLink {
    explicit SimLink(sim::Instrument& sim) : server(sim) {
        fakes.paired.push_back({L"Dize-Sim", 0x001122334455ull});
        fakes.tcpPort = server.Port();
    }
    // True when g_instrument's current link reaches the simulator.
    bool Open() {
        g_instrument.LoadModelProfile();
        g_instrument.links.current = &g_instrument.links.bluetooth;
        return g_instrument.links.bluetooth.OpenPort("Dize-Sim") == 1;
    }

    linktest::WinsockScope winsock;
    linktest::TcpSimServer server;
    linktest::BluetoothFakes fakes;
};

}  // namespace bench
