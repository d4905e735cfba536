// Reading a busy reply and pacing the polls that follow it. The instrument answers a
// long command with "<word> 0x5 <wait> <total>"; the driver sleeps the wait and asks
// "<word> DONE?" until the status changes. Each link paces the later polls with its
// own constants.
//
// No Windows header here: the native build tests this file.
#pragma once

#include <string>

// The status of a busy reply.
constexpr unsigned kBusyStatus = 5;

struct BusyReply {
    std::string word;     // the echo word, any length
    unsigned status = 0;  // hexadecimal after "0x"
    int waitMs = 0;       // as the instrument wrote them, clamped to the int range
    int totalMs = 0;
};

// Reads the reply as the C format "%s 0x%x %d %d" would; true only when all four
// fields read.
bool ReadBusyReply(const std::string& reply, BusyReply& out);

// Reads the status of a poll's reply as "%*s 0x%x" would; false leaves it unread.
bool ReadPollStatus(const std::string& reply, unsigned& status);

// The n-th (from 1) white-space separated word, or the empty text when there are
// fewer words.
std::string NthWord(const std::string& text, int n);

// True when the reply's echo word is the command's first word, letter case ignored
// (both read up to a blank or the "|" of a binary part). Any other reply, an empty
// one included, answers some other command. A command with nothing before its "|"
// takes any reply.
bool ReplyAnswersCommand(const std::string& command, const std::string& reply);

// A link's pacing of the second and later polls.
struct PollConstants {
    unsigned laterWaitMs;  // sleep before the second and later polls
    unsigned floorMs;      // no later poll waits less than this for its reply
    bool budgetByWait;     // the budget shrinks by the wait slept, else by the exchange's time
};

// The waits and time-outs of one busy polling. The first poll's time-out is the
// budget (total minus wait) with no floor; a negative wait sleeps nothing, and a
// budget that is already used up gives the floor instead of a wrapped time-out.
class PollSchedule {
public:
    PollSchedule(const PollConstants& constants, int waitMs, int totalMs);

    unsigned WaitMs() const { return waitMs_; }
    unsigned TimeoutMs() const { return timeoutMs_; }

    // After a poll that took measuredMs: shrink the budget, then the next poll's
    // time-out and wait.
    void AfterPoll(long long measuredMs);

private:
    PollConstants constants_;
    long long budgetMs_;
    unsigned waitMs_;
    unsigned timeoutMs_;
};
