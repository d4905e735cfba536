// The Windows side of the simulator's control channel, for tests that run under wine
// against the native simulator: the requests of sim/core/control_protocol.h over the
// console's channel client (tools/sim_control.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/core/busy_plan.h"
#include "sim/core/command_log.h"
#include "sim/core/fault_plan.h"
#include "tools/sim_control.h"

namespace sim {

class SimClient {
public:
    SimClient() = default;
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    // The port comes from SPECTRO_SIM_CONTROL, else from the state file of
    // scripts/sim-start.sh named by SPECTRO_SIM_STATE (a Unix path is read through Z:).
    bool Connect();
    bool Connect(int port);
    void Close();
    bool Connected() const { return channel_.Connected(); }
    const std::string& LastError() const { return error_; }

    // One request; the answer line ("OK ..." or "ERR ..."), empty when the link failed.
    std::string Request(const std::string& line, int timeoutMs = 10000);
    bool Ok(const std::string& line) { return IsOk(Request(line)); }

    bool Set(const std::string& key, const std::string& value) { return Ok("set " + key + " " + value); }
    std::optional<std::string> Get(const std::string& key);
    bool TriggerMeasurement() { return Ok("trigger"); }
    bool SetFault(const Fault& fault);
    bool SetBusy(const BusyRule& rule);
    bool ClearFaults() { return Ok("clearfaults"); }
    std::vector<LogEntry> Log();
    std::vector<std::string> LogTexts();
    // The jobs, projects, standards and samples the instrument holds, as (key, value)
    // in the order of the "stored" control line.
    std::vector<std::pair<std::string, std::string>> Stored();
    bool ClearLog() { return Ok("clearlog"); }
    // Position in the log of the first command at or after `from` that matches the
    // pattern, waiting up to timeoutMs for it; -1 when none came.
    long WaitFor(const std::string& pattern, int timeoutMs, std::size_t from = 0);
    bool Reset() { return Ok("reset"); }
    bool Drop() { return Ok("drop"); }
    bool Quit() { return Ok("quit"); }

    static bool IsOk(const std::string& answer) { return answer == "OK" || answer.rfind("OK ", 0) == 0; }
    // The port named by the environment, 0 when there is none.
    static int PortFromEnvironment(std::string& error);
    // A value of the state file of scripts/sim-start.sh named by SPECTRO_SIM_STATE, such
    // as SIM_LINK; empty when there is no such file or key.
    static std::string StateValue(const std::string& key);

private:
    SimControl channel_;
    std::string error_;
};

}  // namespace sim
