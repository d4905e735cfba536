// A reply as a handler gives it; FormatReply writes the wire form
// "<echo> 0x<hex status>[ <payload>][|<binary>]".
#pragma once

#include <string>
#include <utility>

namespace sim {

// Statuses of this firmware. The driver gives meaning to 0, 5, 7 and a few failure
// codes; 1 and 2 are this firmware's own answers to what it does not understand.
enum Status : int {
    kStatusOk = 0x0,
    kStatusUnknownCommand = 0x1,
    kStatusBadArgument = 0x2,
    kStatusBusy = 0x5,
    kStatusNothingToReport = 0x7,
    kStatusTriggerReleased = 107,
    kStatusNotCalibrated = 131,
    kStatusNeedsCalibration4 = 132,
    kStatusNeedsCalibration2 = 133,
    kStatusWrongBlackTrap = 139,
    kStatusWrongWhite = 140,
    kStatusDirtyWhite = 141,
    kStatusNeedsCalibration = 142,
    kStatusNotReady = 148,
    kStatusUvRunning = 158,
    kStatusUvRunning2 = 159,
    kStatusStorageFull = 160,   // no room for another job, project or standard
    kStatusNoJobTags = 200,     // a sample measured outside any job
};

struct Reply {
    int status = kStatusOk;
    std::string payload;     // text after the status word; empty gives none
    bool hasBinary = false;
    std::string binary;      // after "|"

    Reply() = default;
    explicit Reply(int status, std::string payload = std::string())
        : status(status), payload(std::move(payload)) {}

    static Reply Ok(std::string payload = std::string()) { return Reply(kStatusOk, std::move(payload)); }
    static Reply Fail(int status) { return Reply(status); }
    static Reply Binary(std::string payload, std::string bytes) {
        Reply reply(kStatusOk, std::move(payload));
        reply.hasBinary = true;
        reply.binary = std::move(bytes);
        return reply;
    }
};

std::string FormatStatus(int status);  // "0x5", "0x84"
std::string FormatReply(const std::string& echo, const Reply& reply);

}  // namespace sim
