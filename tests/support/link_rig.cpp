/*
 * Builds the rigs that let one test run over different links. The Bluetooth and USB rigs keep the
 * instrument in this process, behind a TCP or pipe server, and reach it through faked system
 * calls; the serial rig drives a separate simulator program by text requests. MakeRig picks the
 * rig by name, and the test then calls Open and works through Link.
 */
#include "link_rig.h"

#include <cstdio>

#include "link/bluetooth.h"
#include "link/usbq.h"
#include "link/usbw.h"
#include "link_fakes.h"
#include "link_servers.h"
#include "link_sim_process.h"
#include "sim/core/control_protocol.h"
#include "sim/core/instrument.h"

namespace linktest {

namespace {

class InProcessRig : public LinkRig {
public:
    void Arm(const sim::Fault& fault) override { instrument_.Arm(fault); }
    void AddBusy(const sim::BusyRule& rule) override { instrument_.AddBusy(rule); }
    std::vector<sim::LogEntry> Log() override { return instrument_.Log().Entries(); }
    void ResetSim() override { instrument_.Reset(); }

protected:
    // Held in the base class so that it is built before the servers of the derived rigs, which
    // refer to it, and destroyed after them.
    sim::Instrument instrument_;
};

std::wstring UniquePipe() {
    static int counter = 0;
    wchar_t name[128];
    // The name contains the vendor and product numbers that UsbRig::Open asks for. Process id and
    // counter keep rigs apart: the second one in process 1234 ends in rig1234-2.
    std::swprintf(name, 128, L"\\\\.\\pipe\\usb#vid_7a55&pid_0131#rig%lu-%d", GetCurrentProcessId(), ++counter);
    return name;
}

class BluetoothRig : public InProcessRig {
public:
    BluetoothRig() : server_(instrument_) {
        fakes_.paired.push_back({L"Dize-Rig", 0x001122334455ull});
        // The system picks the port, so it is known only once the server has been built.
        fakes_.tcpPort = server_.Port();
    }
    CTransport& Link() override { return link_; }
    const LinkConstants& Constants() const override { return kBluetoothLink; }
    int Open() override { return link_.OpenPort("Dize-Rig"); }

private:
    // The member order matters: Winsock starts before the server opens sockets, and the link,
    // declared last, is destroyed first, while fakes and server still exist.
    WinsockScope winsock_;
    TcpSimServer server_;
    BluetoothFakes fakes_;
    CBluetooth link_;
};

// The two USB links over a pipe server: they differ in the pipe's mode (one duplex
// pipe, or a read and a write pipe), their driver interface's fakes and link class.
template <class LinkClass, class Fakes>
class UsbRig : public InProcessRig {
public:
    UsbRig(PipeSimServer::Mode mode, const LinkConstants& constants)
        : server_(instrument_, path_, mode), fakes_(devices_), constants_(constants) {
        devices_.paths.push_back(path_);
    }
    ~UsbRig() override { link_.ClosePort(); }
    CTransport& Link() override { return link_; }
    const LinkConstants& Constants() const override { return constants_; }
    int Open() override { return link_.OpenPort("7a55:0131"); }

private:
    // Declared ahead of server_, whose constructor takes this path.
    std::wstring path_ = UniquePipe();
    PipeSimServer server_;
    FakeUsbDevices devices_;
    Fakes fakes_;
    const LinkConstants& constants_;
    LinkClass link_;
};

using UsbwRig = UsbRig<USBW, WinUsbFakes>;
using UsbqRig = UsbRig<USBQ, UsbqFakes>;

// One simulator program for the whole test process; each rig resets it. It is told
// to quit when the process exits.
SimProcess* SharedSimProcess(std::string& error) {
    // Constructed before process, and therefore destroyed after it.
    static WinsockScope winsock;
    static std::unique_ptr<SimProcess> process;
    static std::string startError;
    // A recorded error stops further attempts, so later serial rigs get the same reason at once.
    if (!process && startError.empty()) {
        auto started = std::make_unique<SimProcess>();
        // The number lies between 50 and 199, and process 1234 gets 84, so test processes running
        // side by side tend to differ.
        if (started->Start(50 + static_cast<int>(GetCurrentProcessId() % 150), startError))
            process = std::move(started);
    }
    error = startError;
    return process.get();
}

class SerialRig : public LinkRig {
public:
    // The program is shared, so faults, busy rules and log entries of an earlier rig have to be
    // cleared first.
    explicit SerialRig(SimProcess& process) : process_(process) { ResetSim(); }
    CTransport& Link() override { return link_; }
    const LinkConstants& Constants() const override { return kBluetoothLink; }
    int Open() override {
        char spec[32];
        std::snprintf(spec, sizeof spec, "COM%d", process_.ComPort());
        return link_.OpenPort(spec);
    }
    void Arm(const sim::Fault& fault) override { Request("fault " + sim::FormatFaultOptions(fault)); }
    void AddBusy(const sim::BusyRule& rule) override { Request("busy " + sim::FormatBusyOptions(rule)); }
    std::vector<sim::LogEntry> Log() override { return process_.Log(); }
    void ResetSim() override { Request("reset"); }

private:
    void Request(const std::string& line) {
        std::string answer;
        process_.Request(line, answer);
    }
    SimProcess& process_;
    CBluetooth link_;
};

}  // namespace

std::unique_ptr<LinkRig> MakeRig(const std::string& kind, std::string& error) {
    if (kind == "bluetooth") return std::make_unique<BluetoothRig>();
    if (kind == "usbw") return std::make_unique<UsbwRig>(PipeSimServer::Mode::kDuplex, kUsbwLink);
    if (kind == "usbq") return std::make_unique<UsbqRig>(PipeSimServer::Mode::kSplit, kUsbqLink);
    if (kind == "serial") {
        SimProcess* process = SharedSimProcess(error);
        if (process == nullptr) return nullptr;
        return std::make_unique<SerialRig>(*process);
    }
    error = "no rig " + kind;
    return nullptr;
}

}  // namespace linktest
