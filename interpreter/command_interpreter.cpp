#include "interpreter/command_interpreter.h"

#include <string>

#include "control/command_reply.h"
#include "control/growing_returned_text.h"
#include "control/instrument.h"
#include "interpreter/command_line.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

namespace {

constexpr const char* kNoText = "<00>";

// The reply of the call in progress. Nested calls on the same thread (identification
// during "connect") reset it and leave their own reply in it, which the outer call
// then returns. Only touched with the port lock held.
std::string& SharedReply() {
    static std::string reply;
    return reply;
}

GrowingReturnedText& PublishedReply() {
    static GrowingReturnedText text;
    return text;
}

// A failing row raises the code that ends the call; the reason is already recorded.
[[noreturn]] void FailCall() { throw LastErrorCode(); }

void PassThrough(CommandLine& line) {
    const PassThroughCommand command = BuildPassThroughCommand(line.Text());
    std::string reply;
    const int length = command.binary ? static_cast<int>(command.bytes.size()) : 0;
    if (g_instrument.RunCommand(command.bytes.c_str(), reply, command.timeoutMs, length) != 0) FailCall();
    const std::string payload = ReplyPayload(reply);
    SharedReply() = payload.empty() ? kNoText : payload;
}

void RunConnect(CommandLine&) {
    if (!Connect()) FailCall();
}

void RunDisconnect(CommandLine&) { Disconnect(); }

void RunSetNormalMode(CommandLine&) {
    if (!SetNormalMode()) FailCall();
}

struct KeywordRow {
    const char* keyword;  // lower case
    void (*run)(CommandLine& line);
};

const KeywordRow kKeywords[] = {
    {"connect", RunConnect},
    {"disconnect", RunDisconnect},
    {"setnormalmode", RunSetNormalMode},
};

void RunLine(CommandLine& line) {
    std::string keyword = line.Word();
    for (char& c : keyword)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const KeywordRow& row : kKeywords) {
        if (keyword == row.keyword) {
            row.run(line);
            return;
        }
    }
    PassThrough(line);
}

}  // namespace

const char* ExecuteCommandLine(const char* text) {
    PortLockGuard guard;
    if (!guard.Held()) return "";
    SharedReply() = kNoText;
    SetLastErrorCode(0);
    CommandLine line(text);
    try {
        RunLine(line);
    } catch (int) {
        SharedReply().clear();
    } catch (...) {
        SharedReply().clear();
        LogError(err::kUnknownError, errtext::kExecuteUnknown);
    }
    return PublishedReply().Set(SharedReply());
}
