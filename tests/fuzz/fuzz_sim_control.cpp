// Lines a test sends the simulator's control channel, one per input line: each is
// answered with OK or ERR, the simulator answers the next one, and a command still
// gets its reply under whatever the lines armed.
#include "fuzz_input.h"
#include "sim/core/control_protocol.h"

namespace {

// Enough lines to arm a fault, a busy rule and a file, and to ask about them; each
// "file fill" may make kMaxFillBytes.
constexpr int kMaxLines = 8;

bool Answered(const sim::ControlResult& result) {
    // A wait's answer is the server's to give.
    if (result.action == sim::ControlResult::Action::Wait) return result.answer.empty();
    const std::string& a = result.answer;
    return a == "OK" || a.rfind("OK ", 0) == 0 || a.rfind("ERR ", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = fuzz::Lines(data, size, kMaxLines);
    sim::Instrument instrument;
    for (const std::string& line : lines) {
        fuzz::Check(Answered(sim::HandleControlLine(instrument, line)), "an answer neither OK nor ERR");
        fuzz::Check(sim::HandleControlLine(instrument, "ping").answer == "OK", "the next line went unanswered");
    }
    instrument.Handle("version");
    return 0;
}
