// The statuses of the instrument's replies that callers test, by name. 0 is success;
// every status not named here is a plain failure.
#pragma once

#include "base/error_codes.h"
#include "link/busy_poll.h"

namespace status {

constexpr int kOk = 0;
// Busy: the command goes on in the instrument (the link polls it to its end).
constexpr int kBusy = static_cast<int>(kBusyStatus);
// Busy with nothing to report yet ("meas done?": no new measurement).
constexpr int kNothingYet = 7;
constexpr int kTriggerReleased = err::kCalTriggerReleased;
constexpr int kNotCalibrated = 131;
// Calibration needed; GetCalStatus tells the three apart (4, 2 and 1).
constexpr int kCalibrationNeededA = 132;
constexpr int kCalibrationNeededB = 133;
constexpr int kCalibrationNeeded = 142;
constexpr int kWrongBlackTrap = err::kCalWrongBlackTrap;
constexpr int kWrongWhiteStandard = 140;
constexpr int kDirtyWhiteStandard = 141;
constexpr int kNotReady = 148;
constexpr int kUvCalibrationRunning = 158;
constexpr int kUvCalibrationStillRunning = 159;
// "Sample Get JobTags" of a sample without job tags.
constexpr int kNoJobTags = 200;

// A command accepted and still running: 5 or 7.
inline bool IsAccepted(int s) { return s == kBusy || s == kNothingYet; }
inline bool IsWhiteStandardFault(int s) { return s == kWrongWhiteStandard || s == kDirtyWhiteStandard; }
inline bool IsUvCalibrationRunning(int s) { return s == kUvCalibrationRunning || s == kUvCalibrationStillRunning; }
// What Measure reports as 20489.
inline bool NeedsCalibration(int s) {
    return s == kCalibrationNeededA || s == kCalibrationNeededB || s == kCalibrationNeeded;
}
// What clears the calibrated flag when the poll's "meas done?" answers it.
inline bool MeansNotCalibrated(int s) { return s == kNotCalibrated || NeedsCalibration(s); }
// What keeps a pending calibration step pending when its poll answers it.
inline bool KeepsStepPending(int s) { return IsAccepted(s) || s == kTriggerReleased || s == kNotReady; }

}  // namespace status
