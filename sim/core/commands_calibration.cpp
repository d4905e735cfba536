// Calibration steps. A step either ends at once, is refused, or goes on until its
// "Done?" poll says it has ended (the user triggering the reading on the instrument);
// the white and the black step together calibrate the instrument.
#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

namespace {

bool GoesOn(int status) {
    return status == kStatusBusy || status == kStatusNothingToReport || status == kStatusUvRunning ||
           status == kStatusUvRunning2;
}

void Complete(Calibration& cal, const std::string& step) {
    if (step == "white") cal.whiteDone = true;
    if (step == "black") cal.blackDone = true;
    if (cal.whiteDone && cal.blackDone) cal.calibrated = true;
}

Reply StartStep(CommandContext& c, const std::string& step) {
    Calibration& cal = c.state.calibration;
    ++cal.steps;
    if (cal.startStatus == kStatusOk) {
        cal.pending.clear();
        Complete(cal, step);
        return Reply::Ok();
    }
    if (!GoesOn(cal.startStatus)) return Reply::Fail(cal.startStatus);
    cal.pending = step;
    cal.pollsLeft = cal.pendingPolls;
    return Reply::Fail(cal.startStatus);
}

Reply PollStep(CommandContext& c, const std::string& step) {
    Calibration& cal = c.state.calibration;
    if (cal.pending != step) return Reply::Ok();
    if (cal.pollsLeft > 0) {
        --cal.pollsLeft;
        return Reply::Fail(cal.startStatus);
    }
    cal.pending.clear();
    if (cal.doneStatus == kStatusOk) Complete(cal, step);
    return Reply::Fail(cal.doneStatus);
}

}  // namespace

void RegisterCalibrationCommands(CommandTable& table) {
    table.Add("calwhite", [](CommandContext& c) { return StartStep(c, "white"); });
    table.Add("calwhite done?", [](CommandContext& c) { return PollStep(c, "white"); });
    table.Add("calblack run", [](CommandContext& c) { return StartStep(c, "black"); });
    table.Add("calblack done?", [](CommandContext& c) { return PollStep(c, "black"); });
    table.Add("caluv run", [](CommandContext& c) { return StartStep(c, "uv"); });
    table.Add("caluv done?", [](CommandContext& c) { return PollStep(c, "uv"); });
    table.Add("caluv get uvinc result", [](CommandContext&) { return Reply::Ok("0.00"); });
}

}  // namespace sim
