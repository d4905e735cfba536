// The stored configuration code and applying a code to the instrument.
// Runs on the caller's thread with the port lock held (exports, SetOption, Connect,
// Configure); the keywords flip two atomics that the status thread and connect read.
#include <string>

#include "control/config_code.h"
#include "control/instrument.h"
#include "control/model_profile.h"
#include "control/settings_file.h"
#include "base/error_codes.h"
#include "base/export_support.h"
#include "base/log.h"
#include "base/module_state.h"

namespace {

constexpr unsigned kSettingTimeoutMs = 3000;

}  // namespace

int CInstrument::RunSettingCommand(const std::string& command, std::string* payload) {
    std::string reply;
    int status = RunCommand(command.c_str(), reply, kSettingTimeoutMs);
    if (payload) *payload = status == 0 ? ReplyPayload(reply) : std::string();
    return status;
}

int CInstrument::ParamGet(const char* name, int& value) {
    std::string payload;
    int status = RunSettingCommand(std::string("Param Get ") + name, &payload);
    if (status == 0) value = ReplyNumber(payload);
    return status;
}

const char* CInstrument::GetConfiguration() {
    static ReturnedText<kMaxConfigCodeLength + 1> buffer;
    return buffer.Set(ReadConfigSetting());
}

namespace {

// "Param Get <name>", then "Param Set <name> <value>" only when the instrument's value
// differs. Returns the first non-zero status.
int SyncParam(CInstrument& instrument, const char* name, int value) {
    int current = 0;
    int status = instrument.ParamGet(name, current);
    if (status != 0 || current == value) return status;
    return instrument.RunSettingCommand(std::string("Param Set ") + name + " " + std::to_string(value));
}

// Sends one item of a code; 0 when it was sent, skipped or needs nothing.
int ApplyItem(CInstrument& instrument, const std::string& item) {
    const int model = g_modelProfile.modelCode;
    const bool large = ModelHasExtendedParameters(model);
    const int value = ConfigItemValue(item);
    if (!instrument.IsConnected()) return 0;
    switch (item[0]) {
    case 'A': return large ? SyncParam(instrument, "MeasAverageNum", value) : 0;
    case 'S': return large ? SyncParam(instrument, "AllowSampleStore", value) : 0;
    case 'B': return instrument.RunSettingCommand("Param Set VolumeLevel " + std::to_string(value));
    case 'T': return SyncParam(instrument, "MeasTriggerMode", TriggerModeToInstrument(value));
    case 'P': return large ? SyncParam(instrument, "PowerManagement", value) : 0;
    case 'C': return large ? SyncParam(instrument, "ColorSpace", value) : 0;
    case 'I': return large ? SyncParam(instrument, "IllumObs", value) : 0;
    case 'H': return large ? SyncParam(instrument, "Handedness", value) : 0;
    case 'N':
        return instrument.RunSettingCommand(value == 1 ? "Vadaveda set enabled" : "Vadaveda set disabled");
    case 'U': {
        if (!ModelHasUv(model)) return 0;
        if (value == 0) return instrument.RunSettingCommand("Param Set MeasLampMode 0");
        int status = instrument.RunSettingCommand("Param Set MeasLampMode 1");
        if (status != 0) return status;
        return instrument.RunSettingCommand("Param Set UVSetting " + std::to_string(value - 1));
    }
    default: return 0;
    }
}

}  // namespace

int CInstrument::SetConfiguration(const char* code) {
    // Codes longer than a stored code can be are cut to that length, so what is
    // applied is what is stored.
    std::string text = code ? std::string(code).substr(0, kMaxConfigCodeLength) : ReadConfigSetting();

    if (text == "HIDEUI" || text == "SHOWUI") {
        g_messageBoxes = text == "SHOWUI" ? 1 : 0;
        return 1;
    }
    if (text == "STOP_POLL" || text == "START_POLL") {
        links.polling = text == "START_POLL" ? 1 : 0;
        return 1;
    }

    ConfigCode merged = text;
    MergeConfigCode(g_modelProfile.modelCode, merged, ReadConfigSetting().c_str());
    // Stored before anything is sent: a refused parameter still leaves the user's choice.
    // A host's code that cannot be stored fails; re-applying the stored code (as
    // connect does) only writes back what is in effect already, so a read-only file
    // does not stop a connect.
    if (!WriteConfigSetting(merged) && code) {
        LogError(err::kFileAccess, errtext::kSettingsFileWrite);
        return 0;
    }

    const std::string& apply = code ? text : merged;
    std::size_t start = 0;
    while (start < apply.size()) {
        std::size_t end = apply.find('.', start);
        if (end == std::string::npos) end = apply.size();
        if (end > start && ApplyItem(*this, apply.substr(start, end - start)) != 0) return 0;
        start = end + 1;
    }
    return 1;
}
