// The command transaction: every text command and its reply go through RunCommand,
// which also keeps the log's texts and the last-error pair.
//
// Threads: callers hold the port lock, except the few exports that send without it
// (GetOption, GetCalMode, GetCalSteps, AbortCalibration, Disconnect). So that those
// never interleave with another thread's exchange, RunCommand holds the transaction
// lock from the first log text to the parsed status. It releases it before a
// disconnect, which may wait for the status thread, itself possibly waiting here.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/command_reply.h"
#include "control/growing_returned_text.h"
#include "control/instrument.h"
#include "control/instrument_status.h"
#include "control/model_profile.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "base/module_state.h"
#include "base/text_util.h"

namespace {

constexpr unsigned kCommandTimeoutMs = 3000;

std::string StatusText(int status) {
    char text[64];
    snprintf(text, sizeof text, errtext::kStatusError, static_cast<unsigned>(status));
    return text;
}

}  // namespace

int CInstrument::ParseStatusCode(const std::string& reply) { return ParseReplyStatus(reply); }

namespace {

// Per thread, since commands run on the host's threads and the status thread at once.
thread_local bool t_lastCommandFailedOnLink = false;

}  // namespace

bool CInstrument::LastCommandFailedOnLink() { return t_lastCommandFailedOnLink; }

int CInstrument::RunCommand(const char* command, std::string& reply, unsigned timeoutMs, int binaryLength) {
    if (!command) command = "";
    t_lastCommandFailedOnLink = false;
    int linkCode = 0;
    {
        CriticalSectionLock exchange(transactionLock_);
        SetLastCommandText(command);
        SetTimeoutMs(static_cast<int>(timeoutMs));
        ClearLastReplyText();
        const std::string text = LastCommandText();
        if (DebugLevel() >= 2 && binaryLength > static_cast<int>(text.size()))
            LogLine(BinaryTraceLine(command, text, binaryLength).c_str());

        CTransport* link = links.current.load();
        reply.clear();
        if (link->Transact(command, reply, timeoutMs, binaryLength)) {
            const int status = ParseStatusCode(reply);
            SetLastReplyText(reply);
            if (IsStatusPollCommand(command)) {
                // The poll runs four times a second: it leaves the pair alone and is
                // traced only with Debug on and only when it has news.
                if (DebugLevel() != 0 && status != status::kNothingYet && status != status::kCalibrationNeeded) {
                    LogTransaction();
                    char pair[32];
                    snprintf(pair, sizeof pair, errtext::kStatusPair, static_cast<unsigned>(status));
                    SetLastErrorPair(status, pair);
                }
                return status;
            }
            SetLastErrorCode(status);
            if (status != status::kOk && !status::IsAccepted(status))
                LogError(status, StatusText(status).c_str());
            else if (DebugLevel() != 0)
                LogTransaction();
            return status;
        }
        // What a failed exchange left (a busy reply whose poll then failed, a part of
        // a frame) is no answer to this command.
        reply.clear();
        linkCode = link->GetErrorCode();
        LogError(linkCode, link->GetErrorText().c_str());
        // A command the link cannot frame never left: the instrument is fine.
        if (link->LastTransactUnsent()) return linkCode;
        LogLine("Disconnecting on Error");
    }
    // Every later command fails in the link until the host connects again.
    t_lastCommandFailedOnLink = true;
    Disconnect();
    SetLastErrorCode(linkCode);
    return linkCode;
}

const char* CInstrument::SendCommand(const char* command, int timeoutMs) {
    static GrowingReturnedText result;
    const unsigned timeout = timeoutMs < static_cast<int>(kCommandTimeoutMs) ? kCommandTimeoutMs
                                                                             : static_cast<unsigned>(timeoutMs);
    std::string reply;
    RunCommand(command, reply, timeout, 0);
    return result.Set(HostReplyText(reply));
}

int CInstrument::SetScreen(const char* name) {
    if (!ModelHasScreens(g_modelProfile.modelCode)) return 1;
    std::string reply;
    if (RunCommand("GUI Get", reply, kCommandTimeoutMs) != 0) return 0;
    char shown[100] = {};
    int number = 0;
    sscanf(reply.c_str(), "%*s %*s %99s %d", shown, &number);
    std::string wanted = name ? name : "";
    if (ToUpper(wanted) == shown && number == 0) return 1;
    return RunCommand(("GUI Set " + wanted).c_str(), reply, kCommandTimeoutMs) == 0 ? 1 : 0;
}

int CInstrument::SetNormalMode() {
    if (!ModelHasScreens(g_modelProfile.modelCode)) return 1;
    std::string reply;
    if (RunCommand("Param Get AllowSampleStore", reply, kCommandTimeoutMs) != 0) return 0;
    if (atoi(ReplyPayload(reply).c_str()) != 0 &&
        RunCommand("Param Set AllowSampleStore 0", reply, kCommandTimeoutMs) != 0)
        return 0;
    return SetScreen("MEASURE");
}
