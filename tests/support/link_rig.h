// One link wired to a simulated instrument, so the same test can run over every
// link: the serial link on the simulator program's pseudo-terminal, the Bluetooth
// socket on a loopback TCP server, the two USB links on named pipes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "link/transaction.h"
#include "link/transport.h"
#include "sim/core/busy_plan.h"
#include "sim/core/command_log.h"
#include "sim/core/fault_plan.h"

namespace linktest {

class LinkRig {
public:
    virtual ~LinkRig() = default;
    virtual CTransport& Link() = 0;
    virtual const LinkConstants& Constants() const = 0;
    // OpenPort with this rig's specification.
    virtual int Open() = 0;

    // The simulator behind the link.
    virtual void Arm(const sim::Fault& fault) = 0;
    virtual void AddBusy(const sim::BusyRule& rule) = 0;
    virtual std::vector<sim::LogEntry> Log() = 0;
    // Back to the initial state: no faults, no busy rules, empty log.
    virtual void ResetSim() = 0;
};

// kind: "serial", "bluetooth", "usbw" or "usbq". Null with a reason in error when the
// rig cannot be built here (the serial rig needs the simulator program).
std::unique_ptr<LinkRig> MakeRig(const std::string& kind, std::string& error);

}  // namespace linktest
