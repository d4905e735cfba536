// The named settings the host reads and changes (GetAvailableSettings,
// GetSettingOptions, GetOption, SetOption) and ApplyDefaultSettings.
//
// GetAvailableSettings, GetSettingOptions and GetOption run without the port lock
// (GetOption's "Transform Get Name" is serialised by RunCommand itself), so a host's
// UI thread never waits behind a long command: the instrument object's texts come
// through SharedText, the stored code and the connection straight from the settings
// file. SetOption and ApplyDefaultSettings hold the port lock for their whole run.
#include <initializer_list>
#include <string>

#include "control/config_code.h"
#include "control/instrument.h"
#include "control/model_profile.h"
#include "control/setting_names.h"
#include "control/settings_file.h"
#include "base/error_codes.h"
#include "base/export_support.h"
#include "base/log.h"
#include "base/text_util.h"
#include "control/port_lock.h"
#include "link/port_text.h"

namespace {

const char* InvalidOptionsRequest() {
    LogError(err::kInvalidSetting, errtext::kGetSettingOptionsInvalid);
    return "";
}

const char* InvalidOptionRequest() {
    LogError(err::kInvalidSetting, errtext::kGetOptionInvalid);
    return "";
}

int RefuseValue() {
    LogError(err::kInvalidOption, errtext::kSetOptionInvalid);
    return 0;
}

// The number of a setting name in any letter case; -1 when it is no setting. The map
// is filled by the constructor and only read afterwards.
int SettingIndexOf(const CInstrument& instrument, const char* name) {
    if (!name) return -1;
    auto it = instrument.maps.settingKeyMap.find(ToLower(name));
    return it == instrument.maps.settingKeyMap.end() ? -1 : it->second;
}

// Position of `value` (any case) among `values`; -1 when none.
int Choice(const char* value, std::initializer_list<const char*> values) {
    int i = 0;
    for (const char* v : values) {
        if (EqualsIgnoringCase(value, v)) return i;
        ++i;
    }
    return -1;
}

const char* ReadingModeOf(const std::string& code, int model) {
    if (!ModelHasTriggerChoice(model)) return Contains(code, "T1") ? "Button" : "Software";
    if (Contains(code, "T1")) return "Button";
    if (Contains(code, "T2")) return "Pressure_and_Button";
    if (Contains(code, "T3")) return "Software";
    return "Pressure";
}

// Null on a model without the setting.
const char* MeasurementModeOf(const std::string& code, int model) {
    if (!ModelHasMeasurementMode(model)) return nullptr;
    if (Contains(code, "U1")) return "UV_D65";
    if (Contains(code, "U2")) return "UV_ADJ1";
    if (Contains(code, "U3")) return "UV_ADJ2";
    return "Tungsten";
}

}  // namespace

const char* CInstrument::GetAvailableSettings() { return ModelAvailableSettings(g_modelProfile.modelCode); }

const char* CInstrument::GetSettingOptions(const char* setting) {
    static ReturnedText<4096> buffer;
    const int model = g_modelProfile.modelCode;
    switch (SettingIndexOf(*this, setting)) {
    case kSettingConnectionMethod: {
        std::string list = "USB";
        if (ModelListsBluetoothDevices(model)) {
            const int count = links.bluetooth.ListBluetoothDevices(kInstrumentNamePrefix);
            // A name that would not fit whole is left out rather than cut.
            for (int i = 0; i < count; ++i) {
                const std::string name = links.bluetooth.GetBluetoothDeviceName(i);
                if (list.size() + 1 + name.size() < 4096) list += ";" + name;
            }
        }
        return buffer.Set(list);
    }
    case kSettingReadingMode:
        return ModelHasTriggerChoice(model) ? "Pressure;Button;Pressure_and_Button;Software" : "Button;Software";
    case kSettingMeasurementArea:
        return buffer.Set(SharedText(identity.aperture));
    case kSettingVadaveda:
        return settings.profilingState == 'B' ? "OFF" : "OFF;ON";
    case kSettingTransform:
        return buffer.Set(SharedText(settings.transformList));
    case kSettingMeasurementMode:
        if (ModelHasUv(model)) return "Tungsten;UV_D65;UV_ADJ1;UV_ADJ2";
        return InvalidOptionsRequest();
    case kSettingSampleStorage:
        if (ModelHasSampleStorage(model)) return "OFF;ON";
        return InvalidOptionsRequest();
    default:
        return InvalidOptionsRequest();
    }
}

std::string CInstrument::ConnectionMethod() {
    return ModelHasConnectionChoice(g_modelProfile.modelCode) ? ReadConnectionSetting() : std::string("USB");
}

const char* CInstrument::ReadingMode() { return ReadingModeOf(ReadConfigSetting(), g_modelProfile.modelCode); }

const char* CInstrument::MeasurementMode() {
    return MeasurementModeOf(ReadConfigSetting(), g_modelProfile.modelCode);
}

const char* CInstrument::GetOption(const char* setting) {
    static ReturnedText<1024> buffer;
    buffer.Set("");
    const int index = SettingIndexOf(*this, setting);
    if (index < 0) return InvalidOptionRequest();
    const int model = g_modelProfile.modelCode;
    // The settings file needs no lock of ours: each read and write is whole.
    const std::string code = ReadConfigSetting();

    switch (index) {
    case kSettingConnectionMethod:
        return buffer.Set(ConnectionMethod());
    case kSettingReadingMode:
        return ReadingModeOf(code, model);
    case kSettingMeasurementArea:
        return buffer.Set(SharedText(identity.aperture));
    case kSettingVadaveda: {
        const char letter = settings.profilingState;
        if (letter == 'E' || letter == 'N') return "ON";
        if (letter == 'B' || letter == 'X') return "OFF";
        return "Unknown";
    }
    case kSettingTransform: {
        std::string payload;
        if (IsConnected() && RunSettingCommand("Transform Get Name", &payload) == 0) return buffer.Set(payload);
        return "Unknown";
    }
    case kSettingMeasurementMode: {
        const char* mode = MeasurementModeOf(code, model);
        return mode ? mode : InvalidOptionRequest();
    }
    case kSettingSampleStorage:
        if (!ModelReportsSampleStorage(model)) return InvalidOptionRequest();
        return Contains(code, "S1") ? "ON" : "OFF";
    default:
        return InvalidOptionRequest();
    }
}

int CInstrument::SetOption(const char* setting, const char* value) {
    PortLockGuard guard;
    if (!guard.Held()) return 0;
    const int index = SettingIndexOf(*this, setting);
    if (index < 0) {
        LogError(err::kInvalidSetting, errtext::kGetSettingOptionsInvalid);
        return 0;
    }
    const std::string text = value ? value : "";
    const int model = g_modelProfile.modelCode;

    if (index == kSettingConnectionMethod) {
        if (!ModelHasConnectionChoice(model) && !EqualsIgnoringCase(text, "USB")) return RefuseValue();
        if (!StorableConnectionValue(text)) return RefuseValue();
        if (!SetConfiguration(MethodNamesPairedInstrument(text) ? "M1" : "M0")) return 0;
        if (!WriteConnectionSetting(text)) {
            LogError(err::kFileAccess, errtext::kSettingsFileWrite);
            return 0;
        }
        return 1;
    }
    if (index == kSettingMeasurementArea) {
        if (text != SharedText(identity.aperture)) return RefuseValue();
        return 1;
    }
    if (!IsConnected()) return NotConnected(0);

    std::string item;
    switch (index) {
    case kSettingReadingMode: {
        if (ModelHasTriggerChoice(model)) {
            const int mode = Choice(text.c_str(), {"Pressure", "Button", "Pressure_and_Button", "Software"});
            if (mode < 0) return RefuseValue();
            item = "T" + std::to_string(mode);
        } else {
            const int mode = Choice(text.c_str(), {"Button", "Software"});
            if (mode < 0) return RefuseValue();
            item = mode == 0 ? "T1" : "T3";
        }
        break;
    }
    case kSettingVadaveda: {
        const int on = Choice(text.c_str(), {"OFF", "ON"});
        if (on < 0) return RefuseValue();
        item = "N" + std::to_string(on);
        break;
    }
    case kSettingTransform:
        return RunSettingCommand("Transform Select " + text) == 0 ? 1 : 0;
    case kSettingMeasurementMode: {
        const int mode = Choice(text.c_str(), {"Tungsten", "UV_D65", "UV_ADJ1", "UV_ADJ2"});
        if (mode < 0) return RefuseValue();
        item = "U" + std::to_string(mode);
        break;
    }
    case kSettingSampleStorage: {
        const int on = Choice(text.c_str(), {"OFF", "ON"});
        if (on < 0) return RefuseValue();
        item = "S" + std::to_string(on);
        break;
    }
    default:
        return RefuseValue();
    }
    // The value is accepted once it is stored; a parameter the instrument refuses has
    // its status in the last-error pair.
    SetConfiguration(item.c_str());
    return 1;
}

int CInstrument::ApplyDefaultSettings(const char*) {
    PortLockGuard guard;
    if (!guard.Held()) return 1;
    const int model = g_modelProfile.modelCode;
    SetOption("Reading_Mode", ModelHasTriggerChoice(model) ? "Pressure" : "Button");
    if (ModelHasMeasurementMode(model)) SetOption("Measurement_Mode", "Tungsten");
    SetOption("Sample_Storage", "OFF");
    SetOption("Transform", "OFF");
    SetOption("Vadaveda", "OFF");

    if (ModelHasExtendedParameters(model)) {
        int colorSpace = 0;
        if (ParamGet("ColorSpace", colorSpace) != 0) return 1;
        if (colorSpace == 0) {
            // Pass/fail only: give the instrument a colour space it allows. Each allowed
            // keyword is set in turn, so it ends with the last one of the table.
            std::string payload;
            if (RunSettingCommand("ModelConfig Get AllowedColorSpaces", &payload) != 0) return 1;
            const std::string allowed = " " + payload;
            for (int i = 1; i < kColorSpaceKeywordCount; ++i) {
                if (!Contains(allowed, (std::string(" ") + ColorSpaceKeywords[i]).c_str())) continue;
                if (RunSettingCommand("Param Set ColorSpace " + std::to_string(i)) != 0) return 1;
            }
        }
        SetScreen("MEASURE");
    }
    return 0;
}
