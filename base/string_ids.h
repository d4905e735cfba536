// The ids of the texts the driver shows, as the language file and the DLL's string
// table (base/string_table.cpp, res/strings.rc) number them. One name per id.
#pragma once

namespace textid {

constexpr int kSearchWhileConnected = 11;
constexpr int kPlaceWhiteStandard = 12;
constexpr int kNoBluetoothInstruments = 13;
constexpr int kJobsNeedUsb = 14;
constexpr int kPlaceBlackTrap = 15;
constexpr int kMeasureWhiteStandard = 19;
constexpr int kMeasureBlackTrap = 20;
constexpr int kCalTriggerReleased = 22;
constexpr int kCalWrongBlackTrap = 23;
constexpr int kCalWhiteDirty = 24;
constexpr int kCalErrorCode = 25;  // "%02X" takes the status
constexpr int kSendingProfile = 26;
constexpr int kPleaseWait = 27;
constexpr int kNeedsCalibration = 28;
constexpr int kNotResponding = 29;
constexpr int kHoldUvTile = 30;
constexpr int kPlaceUvTile = 31;
constexpr int kMeasureUvTile = 32;
constexpr int kKeepShoeClosed = 33;
constexpr int kCompilingJob = 73;
constexpr int kSendingJob = 74;
constexpr int kSendingStandards = 75;
constexpr int kFollowInstrumentDisplay = 76;
constexpr int kAverageNone = 78;
constexpr int kAverageOf2 = 79;
constexpr int kAverageOf3 = 80;
constexpr int kAverageOf4 = 81;
constexpr int kAverageOf5 = 82;
constexpr int kClearingJobs = 83;
constexpr int kClearingStandards = 84;
constexpr int kClearingSamples = 85;
constexpr int kWrongModel = 86;
constexpr int kAverageOf6 = 87;
constexpr int kAverageOf7 = 88;
constexpr int kAverageOf8 = 89;
constexpr int kAverageOf9 = 90;

}  // namespace textid
