// The reply grammar (echo word, status, payload, binary part), the host's view of a
// reply, the binary trace of a command, and the busy reply with the poll schedule
// that its numbers drive.
#include "control/command_reply.h"
#include "fuzz_input.h"
#include "link/busy_poll.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);

    ParseReplyStatus(reply);
    const std::string payload = ReplyPayload(reply);
    fuzz::Check(payload.size() < reply.size() || payload.empty(), "payload longer than its reply");
    if (!payload.empty())
        fuzz::Check(reply.compare(reply.size() - payload.size(), payload.size(), payload) == 0,
                    "payload is not the reply's tail");

    const std::string host = HostReplyText(reply);
    fuzz::Check(host.size() <= 2 * reply.size() + 1, "host text out of proportion");
    IsStatusPollCommand(reply.c_str());

    // The command as the trace sees it: the text up to its "|", the whole buffer after.
    const std::size_t bar = reply.find('|');
    if (bar != std::string::npos && reply.find('\0') > bar)
        BinaryTraceLine(reply.c_str(), reply.substr(0, bar), static_cast<int>(size));

    BusyReply busy;
    if (ReadBusyReply(reply, busy)) {
        fuzz::Check(!busy.word.empty(), "a busy reply without its word");
        for (bool byWait : {false, true}) {
            PollSchedule schedule({100, 250, byWait}, busy.waitMs, busy.totalMs);
            for (int poll = 0; poll < 4; ++poll) {
                fuzz::Check(schedule.TimeoutMs() > 0, "a poll without time to answer");
                schedule.AfterPoll(static_cast<long long>(busy.status) * poll);
            }
        }
    }
    unsigned pollStatus = 0;
    ReadPollStatus(reply, pollStatus);
    for (int n = 0; n < 8; ++n) NthWord(reply, n);
    return 0;
}
