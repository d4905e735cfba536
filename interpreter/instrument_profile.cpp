#include "interpreter/instrument_profile.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/language.h"
#include "base/log.h"
#include "base/string_ids.h"
#include "control/command_reply.h"
#include "control/growing_returned_text.h"
#include "control/instrument.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"
#include "interpreter/profile_file.h"
#include "interpreter/signature_report.h"
#include "ui/progress_box.h"

namespace {

constexpr unsigned kProfileTimeoutMs = 3000;
// The instrument applies a new profile before it answers the next command.
constexpr DWORD kProfileSettleMs = 1900;

int ProfileFailure(int code, const char* text) {
    LogError(code, text);
    return code;
}

}  // namespace

int StoreProfile(const char* path) {
    PortLockGuard guard;
    if (!guard.Held()) return err::kLockPort;
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return ProfileFailure(err::kFileAccess, errtext::kProfilePath);
    std::vector<unsigned char> data(kProfileMaxBytes);
    const std::size_t size = std::fread(data.data(), 1, data.size(), file);
    std::fclose(file);
    ProfileData profile;
    // A stored length that points past the data refuses the file like a short one,
    // before anything is sent.
    if (ParseProfile(data.data(), size, profile) != ProfileParse::Ok)
        return ProfileFailure(err::kInvalidProfile, errtext::kInvalidProfile);

    // The box only shows that the upload runs: the upload is short, and a profile cut
    // off half-way would be worse than one sent whole, so Cancel is not read.
    UpdateProgressInts(LoadLangString(textid::kSendingProfile).c_str(), LoadLangString(textid::kPleaseWait).c_str(), 0,
                       20, 1);
    std::vector<std::string> commands =
        ProfileCommands(profile, g_instrument.GetSpectralSetName(0), g_instrument.GetSpectralSetName(1));
    commands.push_back("Vadaveda Store");
    std::string reply;
    for (const std::string& command : commands) {
        if (g_instrument.RunCommand(command.c_str(), reply, kProfileTimeoutMs) != 0) {
            EndProgress();
            return LastErrorCode();
        }
    }
    g_instrument.SetConfiguration("N1");
    Sleep(kProfileSettleMs);
    EndProgress();
    return 0;
}

const char* GetSignatureReport(bool decoded) {
    static GrowingReturnedText buffer;
    PortLockGuard guard;
    if (!guard.Held() || !IsConnected()) return buffer.Set(std::string());
    std::string reply;
    if (g_instrument.RunCommand("VadavEda Get Signature", reply, kProfileTimeoutMs) != 0)
        return buffer.Set(std::string());
    const std::string signature = ReplyPayload(reply);
    if (!decoded) return buffer.Set(signature);
    const std::optional<std::string> lines = DecodeSignature(signature);
    if (!lines) {
        LogError(err::kInvalidReply, errtext::kInvalidSignature);
        return buffer.Set(std::string());
    }
    return buffer.Set(signature + "\r\n" + *lines);
}
