// Measuring and the calibration state that gates it.
#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

namespace {

// The result indexes Measurement::last; a missing name reads as empty text and gives -1.
int SetIndex(const std::string& name) {
    if (EqualsNoCase(name, "SPIN")) return 0;
    if (EqualsNoCase(name, "SPEX")) return 1;
    return -1;
}

}  // namespace

void RegisterMeasurementCommands(CommandTable& table) {
    // The status poll: a measurement taken with the trigger is reported once.
    table.Add("meas done?", [](CommandContext& c) {
        Measurement& m = c.state.measurement;
        // Tested before the calibration, so a waiting measurement is reported even when the
        // instrument is not calibrated. Clearing the flag makes the next poll fall through to the
        // answers below.
        if (m.waiting) {
            m.waiting = false;
            return Reply::Ok();
        }
        if (!c.state.calibration.calibrated) return Reply::Fail(c.state.calibration.neededStatus);
        return Reply::Fail(kStatusNothingToReport);
    });
    table.Add("meas", [](CommandContext& c) {
        if (!c.state.calibration.calibrated) return Reply::Fail(c.state.calibration.neededStatus);
        Measurement& m = c.state.measurement;
        // "meas get" reads last, so this step is what lets it see the prepared reading.
        m.last = m.next;
        ++m.taken;
        return Reply::Ok();
    });
    table.Add("meas get", [](CommandContext& c) {
        // Calibration is not checked here: the last reading stays readable without it.
        int set = SetIndex(c.Arg(0));
        if (set < 0) return Reply::Fail(kStatusBadArgument);
        return Reply::Ok(FormatSpectrum(c.state.measurement.last[set]));
    });
    table.Add("calstatus get", [](CommandContext& c) {
        const Calibration& cal = c.state.calibration;
        if (cal.calibrated) return Reply::Ok("OK");
        // Built directly because this reply carries the neededSteps text along with a status,
        // while Fail is given a status alone.
        return Reply{cal.neededStatus, cal.neededSteps};
    });
}

}  // namespace sim
