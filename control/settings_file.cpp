/*
 * Reads and writes text values in one section of a profile file through the Windows
 * private-profile calls. The readers give ReadKey their key, default and length limit, and the
 * writers go through WriteKey, which returns false when Windows reports a failure. No value is
 * kept here between calls, so a read asks for the file's content each time. g_settingsPath has to
 * be set before the first call.
 */
#include "control/settings_file.h"

#include <windows.h>

#include <vector>

#include "control/model_profile.h"
#include "base/module_state.h"

namespace {

constexpr const char* kSection = "Options";

// At most `maxChars` characters of the key, or `fallback` when the key is missing.
std::string ReadKey(const char* key, const std::string& fallback, DWORD maxChars) {
    // One more than the limit, since the size passed to the call includes the terminator.
    std::vector<char> buffer(maxChars + 1, '\0');
    GetPrivateProfileStringA(kSection, key, fallback.c_str(), buffer.data(), maxChars + 1,
                             g_settingsPath.c_str());
    return std::string(buffer.data());
}

bool WriteKey(const char* key, const std::string& value) {
    return WritePrivateProfileStringA(kSection, key, value.c_str(), g_settingsPath.c_str()) != 0;
}

}  // namespace

std::string ReadConnectionSetting() {
    return ReadKey("Connection", kDefaultConnection, static_cast<DWORD>(kMaxConnectionLength));
}

bool StorableConnectionValue(const std::string& value) {
    if (value.size() > kMaxConnectionLength) return false;
    for (char c : value) {
        // As an unsigned value a byte from 0x80 up is not negative, so it passes the test below.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return false;
    }
    return true;
}
// Does not check the value itself; SetOption calls StorableConnectionValue before it.
bool WriteConnectionSetting(const std::string& value) { return WriteKey("Connection", value); }

std::string ReadAllowedColorSpaces() { return ReadKey("AllowedColorSpaces", kDefaultAllowedColorSpaces, 29); }
bool WriteAllowedColorSpaces(const std::string& flags) { return WriteKey("AllowedColorSpaces", flags); }

std::string ReadAllowedIllumObs() { return ReadKey("AllowedIllumObs", kDefaultAllowedIllumObs, 29); }
bool WriteAllowedIllumObs(const std::string& flags) { return WriteKey("AllowedIllumObs", flags); }

// The default comes from the current model profile, so a missing key reads differently under
// another model.
std::string ReadConfigSetting() { return ReadKey("Config", g_modelProfile.defaultConfigCode, 99); }
bool WriteConfigSetting(const std::string& code) { return WriteKey("Config", code); }
