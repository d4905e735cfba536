// Refreshing the driver's picture of the instrument, and Configure, which sends the
// dialog's choices to the instrument. Both run on the caller's thread with the port
// lock held (the exports Connect and Configure, and the dialog under Configure).
#include <cstring>
#include <string>

#include "control/config_code.h"
#include "control/instrument.h"
#include "control/model_profile.h"
#include "control/setting_names.h"
#include "control/settings_file.h"
#include "control/upper_layer_calls.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "base/text_util.h"
#include "link/port_text.h"
#include "ui/message_box.h"

namespace {

constexpr unsigned kRefreshTimeoutMs = 3000;

// The name at a position of the instrument's Metamerism numbers; empty for a number
// outside the table, which then reads back as "not among the names".
std::string IllumObsName(int position) {
    return position >= 0 && position < kIllumObsNameCount ? IllumObsNames[position] : std::string();
}

// The instrument's number of a metamerism pair; one past the names for a pair that is
// none of them.
int IllumObsPosition(const std::string& name) {
    const int index = IllumObsIndex(name);
    return index < 0 ? kIllumObsNameCount : index;
}

// "medium" -> "Medium".
std::string CapitalisedAperture(const std::string& text) {
    std::string result = ToLower(text);
    if (!result.empty() && result[0] >= 'a' && result[0] <= 'z') result[0] = static_cast<char>(result[0] - 'a' + 'A');
    return result;
}

std::string TransformListFrom(const std::string& payload) {
    std::string list = "OFF";
    std::size_t pos = 0;
    while (pos < payload.size()) {
        std::size_t start = payload.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        std::size_t end = payload.find(' ', start);
        if (end == std::string::npos) end = payload.size();
        const std::string word = payload.substr(start, end - start);
        if (word.compare(0, 9, "Transform") != 0) list += ";" + word;
        pos = end;
    }
    return list;
}

}  // namespace

int CInstrument::UpdateInsrumentStatus(int full) {
    if (!IsConnected()) {
        LogError(err::kUpdateStatusNotConnected, errtext::kUpdateStatusNotConnected);
        return 0;
    }
    const int model = g_modelProfile.modelCode;
    ConfigItems items;
    std::string payload;

    if (full && ModelHasExtendedParameters(model)) {
        if (RunSettingCommand("ModelConfig Get AllowedColorSpaces", &payload) != 0) return 0;
        WriteAllowedColorSpaces(AllowedFlags(payload, ColorSpaceKeywords, kColorSpaceKeywordCount));
        if (RunSettingCommand("ModelConfig Get AllowedIllumObs", &payload) != 0) return 0;
        WriteAllowedIllumObs(AllowedFlags(payload, IllumObsNames, kIllumObsNameCount));
        if (ParamGet("MeasAverageNum", items.A) != 0) return 0;
        if (ParamGet("PowerManagement", items.P) != 0) return 0;
        if (ParamGet("ColorSpace", items.C) != 0) return 0;
        if (ParamGet("IllumObs", items.I) != 0) return 0;
        if (ParamGet("Handedness", items.H) != 0) return 0;
        int pair = 0;
        if (ParamGet("Metamerism1", pair) != 0) return 0;
        settings.metamerismPair1 = IllumObsName(pair);
        if (ParamGet("Metamerism2", pair) != 0) return 0;
        settings.metamerismPair2 = IllumObsName(pair);
        if (ModelQueriesApertureOnRefresh(model) && RunSettingCommand("System Query Aperture", &payload) == 0)
            SetSharedText(identity.aperture, CapitalisedAperture(payload));
    }

    if (full) {
        if (RunSettingCommand("Transform Get Names", &payload) != 0) return 0;
        SetSharedText(settings.transformList, TransformListFrom(payload));
        SetSharedText(settings.selectedTransform,
                      RunSettingCommand("Transform Get Name", &payload) == 0 ? payload : "OFF");
        items.M = MethodNamesPairedInstrument(ConnectionMethod()) ? 1 : 0;
        if (ParamGet("VolumeLevel", items.B) != 0) return 0;
        int trigger = 0;
        if (ParamGet("MeasTriggerMode", trigger) != 0) return 0;
        items.T = TriggerModeFromInstrument(trigger);
        if (ParamGet("AllowSampleStore", items.S) != 0) return 0;
    }

    calibration.calibrated = GetCalStatus() == 0 ? 1 : 0;

    std::string reply;
    if (RunCommand("Vadaveda get state", reply, kRefreshTimeoutMs) != 0) return 0;
    items.N = 0;
    if (Contains(reply, "EMPTY")) {
        settings.profilingState = 'B';
    } else if (!Contains(reply, "ENABLED")) {
        settings.profilingState = 'X';
    } else {
        items.N = 1;
        settings.profilingState = Contains(reply, "EXPIRED") ? 'E' : 'N';
    }

    if (ModelHasUv(model)) {
        int lampMode = 0;
        if (ParamGet("MeasLampMode", lampMode) == 0) {
            int uvSetting = 0;
            if (lampMode == 0) items.U = 0;
            else if (ParamGet("UVSetting", uvSetting) == 0) items.U = uvSetting + 1;
        }
    }

    if (!full) {
        // The short form reads only N (and U): the other items keep their stored
        // values, so connecting does not put the user's choices back to defaults.
        ConfigItems stored;
        ParseConfigCode(ReadConfigSetting(), stored);
        for (int ConfigItems::*item : {&ConfigItems::A, &ConfigItems::S, &ConfigItems::M, &ConfigItems::B,
                                        &ConfigItems::T, &ConfigItems::P, &ConfigItems::C, &ConfigItems::I,
                                        &ConfigItems::H, &ConfigItems::U})
            if (items.*item == -1) items.*item = stored.*item;
    }
    WriteConfigSetting(FormatConfigCode(model, items));
    return 1;
}

int CInstrument::Configure() {
    // Owner "0": the dialog takes the process's top window.
    const int answer = g_upperLayer.showConfigDialog(IntToWideString(0));
    // -1: no dialog could be shown, or its confirmed choices could not be stored (so
    // the stored code is not the user's); the dialog has said why, and that is no cancel.
    if (answer == -1) return 0;
    if (answer != IDOK) {
        LogError(err::kUserAborted, errtext::kUserAborted);
        return 0;
    }
    if (!IsConnected()) return 1;

    if (ModelHasExtendedParameters(g_modelProfile.modelCode)) {
        if (RunSettingCommand("Param Set Metamerism1 " + std::to_string(IllumObsPosition(settings.metamerismPair1))) != 0)
            return 0;
        if (RunSettingCommand("Param Set Metamerism2 " + std::to_string(IllumObsPosition(settings.metamerismPair2))) != 0)
            return 0;

        std::string onInstrument;
        if (RunSettingCommand("ModelConfig Get AllowedColorSpaces", &onInstrument) != 0) return 0;
        const std::string colorSpaces =
            AllowedList(ReadAllowedColorSpaces(), ColorSpaceKeywords, kColorSpaceKeywordCount, "LAB");
        if (WithoutOtherDifferenceWords(onInstrument) != colorSpaces &&
            RunSettingCommand("ModelConfig Set AllowedColorSpaces " + colorSpaces) != 0)
            return 0;

        if (RunSettingCommand("ModelConfig Get AllowedIllumObs", &onInstrument) != 0) return 0;
        const std::string illumObs = AllowedList(ReadAllowedIllumObs(), IllumObsNames, kIllumObsNameCount, "A/2");
        if (onInstrument != illumObs && RunSettingCommand("ModelConfig Set AllowedIllumObs " + illumObs) != 0)
            return 0;

        if (RunSettingCommand("ModelConfig Store") != 0) return 0;
    }

    const std::string transform = SharedText(settings.selectedTransform);
    SetOption("Transform", transform.c_str());
    SetConfiguration(nullptr);
    UpdateInsrumentStatus(1);
    return 1;
}
