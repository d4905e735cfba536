#include "interpreter/command_interpreter.h"

#include <cstdio>
#include <string>

#include "base/decimal_number.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "base/text_util.h"
#include "control/command_reply.h"
#include "control/growing_returned_text.h"
#include "control/instrument.h"
#include "control/model_profile.h"
#include "control/port_lock.h"
#include "files/backup_restore.h"
#include "include/spectro_driver.h"
#include "interpreter/command_line.h"
#include "interpreter/image_self_test.h"
#include "interpreter/instrument_profile.h"
#include "interpreter/raw_packet.h"
#include "interpreter/screen_capture.h"

namespace {

constexpr const char* kNoText = "<00>";
constexpr unsigned kCommandTimeoutMs = 3000;
constexpr double kUvTargetLow = 10.0;
constexpr double kUvTargetHigh = 500.0;
// Instrument_GetConfigString writes a short text; the room offered is generous.
constexpr std::size_t kConfigStringRoom = 128;

// The reply of the call in progress. Nested calls on the same thread (identification
// during "connect", the self-test's picture columns) reset it and leave their own
// reply in it, which the outer call then returns. Only touched with the port lock held.
std::string& SharedReply() {
    static std::string reply;
    return reply;
}

// What Execute hands out. Every pointer it ever returned stays readable until the
// library unloads, so a nested call's reply is still valid after the outer call has
// replaced it.
GrowingReturnedText& PublishedReply() {
    static GrowingReturnedText text;
    return text;
}

// A failing row raises the code that ends the call; the reason is already recorded.
[[noreturn]] void FailCall() { throw LastErrorCode(); }

[[noreturn]] void FailWith(int code, const char* text) {
    LogError(code, text);
    throw code;
}

void FailUnless(bool ok) {
    if (!ok) FailCall();
}

std::string Required(std::string token) {
    if (token.empty()) FailWith(err::kMissingArguments, errtext::kMissingArguments);
    return token;
}

std::string Number(int value) { return std::to_string(value); }

void SendOrFail(const std::string& command) {
    std::string reply;
    if (g_instrument.RunCommand(command.c_str(), reply, kCommandTimeoutMs) != 0) FailCall();
}

void PassThrough(const std::string& text) {
    const PassThroughCommand command = BuildPassThroughCommand(text);
    std::string reply;
    const int length = command.binary ? static_cast<int>(command.bytes.size()) : 0;
    if (g_instrument.RunCommand(command.bytes.c_str(), reply, command.timeoutMs, length) != 0) FailCall();
    const std::string payload = ReplyPayload(reply);
    SharedReply() = payload.empty() ? kNoText : payload;
}

// "standard get refl <n>": the reflectances of a standard whose Tag2 flag is set are
// not handed out. The words are split at the keyword's own delimiters, so that
// "standard;get refl 3", which the keyword accepts, is checked too.
void CheckStandardAccess(CommandLine& line) {
    line.Rewind();
    line.Word();
    const std::string a = line.Word();
    const std::string b = line.Word();
    const std::string c = line.Word();
    if (a.empty() || b.empty() || c.empty()) return;
    if (!EqualsIgnoringCase(a, "get") || !EqualsIgnoringCase(b, "refl")) return;
    std::string reply;
    if (g_instrument.RunCommand(("Standard Get Tag2 " + c).c_str(), reply, kCommandTimeoutMs) != 0) FailCall();
    const std::string payload = ReplyPayload(reply);
    if (ParseDecimalInt(payload.size() > 2 ? payload.substr(2) : std::string()) == 1)
        FailWith(err::kAccessDenied, errtext::kAccessDenied);
}

// "uvtarget set <value>": the UV whiteness target, only on the UV models.
void SetUvTarget(CommandLine& line) {
    if (!ModelHasUv(g_modelProfile.modelCode)) FailWith(err::kInvalidCommand, errtext::kInvalidCommand);
    const std::string sub = Required(line.Word());
    const std::string value = Required(line.Word());
    if (!EqualsIgnoringCase(sub, "set")) FailWith(err::kInvalidArgument, errtext::kInvalidArgument);
    const double target = ParseDecimalDouble(value);
    // Written so that a value that is no number (NaN) fails as well.
    if (!(target >= kUvTargetLow && target <= kUvTargetHigh))
        FailWith(err::kInvalidArgument, errtext::kInvalidArgument);
    SendOrFail("CalUV Set UVinc Whiteness " + FormatFixed6(target));
    SendOrFail("CalUV Store");
}

void GetSpectralValues(CommandLine& line) {
    const int set = ParseDecimalInt(Required(line.SemicolonToken()));
    std::string& reply = SharedReply();
    reply.clear();
    for (int i = 0; i < GetWavelengths(); ++i) reply += FormatFixed6(GetSpectralData(set, i)) + " ";
}

void GetSampleDateTimeText() {
    const int* t = GetSampleDateTime();
    char text[96];
    snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3], t[4], t[5]);
    SharedReply() = text;
}

void GetSampleTagText(CommandLine& line) {
    const int index = ParseDecimalInt(Required(line.Word()));
    if (index < 0 || index >= GetSampleTagCount()) FailWith(err::kInvalidArgument, errtext::kInvalidArgument);
    const char* tag = GetSampleTag(index);
    SharedReply() = tag ? tag : "";
}

void GetConfigStringText() {
    char text[kConfigStringRoom] = {};
    Instrument_GetConfigString(text);
    text[kConfigStringRoom - 1] = '\0';
    SharedReply() = text;
}

// One call's line, its reply and, for "status", the text returned instead.
struct Call {
    CommandLine& line;
    std::string& reply;
    const char* statusText = nullptr;
};

struct KeywordRow {
    const char* keyword;  // lower case
    void (*run)(Call& c);
};

// In the order of the keyword table; "uicalibrate" and "calibrate" are the same row.
const KeywordRow kKeywords[] = {
    {"setlanguage",
     [](Call& c) {
         SetLanguage(static_cast<unsigned short>(ReadHexNumber(Required(c.line.SemicolonToken())) & 0xFFFF));
     }},
    {"getangles", [](Call& c) { c.reply = Number(GetAngles()); }},
    {"getwavelengths", [](Call& c) { c.reply = Number(GetWavelengths()); }},
    {"getanglevalue",
     [](Call& c) {
         const char* name = GetAngleValue(ParseDecimalInt(Required(c.line.SemicolonToken())));
         c.reply = name ? name : "";
     }},
    {"getwavelengthvalue",
     [](Call& c) {
         c.reply = Number(GetWavelengthValue(ParseDecimalInt(Required(c.line.SemicolonToken()))));
     }},
    {"connect", [](Call& c) { FailUnless(Connect() != 0); }},
    {"disconnect", [](Call& c) { Disconnect(); }},
    {"measure", [](Call& c) { FailUnless(g_instrument.Measure() != 0); }},
    {"getspectraldata", [](Call& c) { GetSpectralValues(c.line); }},
    {"setconfiguration", [](Call& c) { FailUnless(SetConfiguration(Required(c.line.SemicolonToken()).c_str()) != 0); }},
    {"getattributes",
     [](Call& c) {
         const char* attributes = GetMeasAttributes();
         FailUnless(attributes && *attributes);
         c.reply = attributes;
     }},
    {"getsignature",
     [](Call& c) {
         const char* signature = GetSignatureReport(false);
         FailUnless(*signature != '\0');
         c.reply = signature;
     }},
    {"getcalstatus", [](Call& c) { c.reply = Number(GetCalStatus()); }},
    {"getconfigstring", [](Call& c) { GetConfigStringText(); }},
    {"setcontext",
     [](Call& c) {
         const std::string first = Required(c.line.SemicolonToken());
         const std::string second = Required(c.line.SemicolonToken());
         SetContext(first.c_str(), second.c_str());
     }},
    {"status", [](Call& c) { c.statusText = GetStatusString(); }},
    {"setvadavedamode",
     [](Call& c) {
         FailUnless(g_instrument.ApplyDefaultSettings(c.line.SemicolonToken().c_str()) == 0);
     }},
    {"setclosedshoemode",
     [](Call& c) {
         FailUnless(SetConfiguration(Required(c.line.SemicolonToken()) == "1" ? "T3" : "T0") != 0);
     }},
    {"setnormalmode", [](Call& c) { FailUnless(SetNormalMode() != 0); }},
    {"enablevadaveda",
     [](Call& c) {
         FailUnless(SetConfiguration(("N" + Required(c.line.SemicolonToken())).c_str()) != 0);
     }},
    {"storeprofile", [](Call& c) { FailUnless(StoreProfile(Required(c.line.SemicolonToken()).c_str()) == 0); }},
    {"configure",
     [](Call& c) {
         // Configure records its own reason; the code tells the host it was not confirmed.
         if (!Configure()) {
             SetLastErrorCode(err::kUserAborted);
             throw err::kUserAborted;
         }
     }},
    {"uicalibrate", [](Call& c) { FailUnless(Calibrate() != 0); }},
    {"calibrate", [](Call& c) { FailUnless(Calibrate() != 0); }},
    {"clearjobs", [](Call& c) { FailUnless(ClearJobs() != 0); }},
    {"clearsamples", [](Call& c) { FailUnless(ClearSamples() != 0); }},
    {"addjob", [](Call& c) { FailUnless(AddJob(Required(c.line.Rest()).c_str()) != 0); }},
    {"transmitjobs", [](Call& c) { FailUnless(TransmitJobs() != 0); }},
    // The standard's name as the read-back stored it; the export gives its GUID.
    {"getsamplereference", [](Call& c) { c.reply = g_instrument.GetSampleStandardName(); }},
    {"getsampledatetime", [](Call& c) { GetSampleDateTimeText(); }},
    {"getsampletagcount", [](Call& c) { c.reply = Number(GetSampleTagCount()); }},
    {"getsampletag", [](Call& c) { GetSampleTagText(c.line); }},
    {"uvtarget", [](Call& c) { SetUvTarget(c.line); }},
    {"calibratestep", [](Call& c) { FailUnless(CalibrateStep(Required(c.line.Word()).c_str()) != 0); }},
    {"standard",
     [](Call& c) {
         CheckStandardAccess(c.line);
         PassThrough(c.line.Text());
     }},
    {"screenpng", [](Call& c) { FailUnless(CaptureScreen(c.line.Text(), c.line.Rest()) == 0); }},
    {"backup", [](Call& c) { FailUnless(Backup(Required(c.line.Rest()).c_str()) != 0); }},
    {"restore", [](Call& c) { FailUnless(Restore(Required(c.line.Rest()).c_str()) != 0); }},
    {"test",
     [](Call& c) {
         if (c.line.Word() != "job") FailWith(err::kInvalidArgument, errtext::kInvalidArgument);
         FailUnless(RunImageSelfTest());
     }},
};

}  // namespace

void SetContext(const char*, const char*) {}

const char* ExecuteCommandLine(const char* text) {
    PortLockGuard guard;
    if (!guard.Held()) return "";
    SharedReply() = kNoText;
    SetLastErrorCode(0);
    try {
        CommandLine line(text);
        Call call{line, SharedReply()};
        const std::string keyword = ToLower(line.Word());
        const KeywordRow* row = nullptr;
        for (const KeywordRow& candidate : kKeywords) {
            if (keyword == candidate.keyword) {
                row = &candidate;
                break;
            }
        }
        if (row) row->run(call);
        else PassThrough(line.Text());
        return call.statusText ? call.statusText : PublishedReply().Set(SharedReply());
    } catch (int code) {
        SetLastErrorCode(code);
    } catch (...) {
        LogError(err::kUnknownError, errtext::kExecuteUnknown);
    }
    // Every failure returns the empty text; the reason is in the last-error pair.
    SharedReply().clear();
    return "";
}
