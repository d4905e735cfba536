// The per-driver settings file: the profile file g_settingsPath (data folder, model
// string, ".ini"), section "Options". Every key has one reader and one writer here, so
// the key names, defaults and length limits live in one place.
//
// Safe from any thread: each call opens, reads or writes and closes the file.
#pragma once

#include <cstddef>
#include <string>

// "Connection": "USB" or the name of a paired Bluetooth device (or a COM port);
// "USB" when missing; at most kMaxConnectionLength characters.
constexpr std::size_t kMaxConnectionLength = 254;
std::string ReadConnectionSetting();
// True for a value the file holds and gives back whole: no control characters (a
// line break would add sections and keys of its own) and not over the length.
bool StorableConnectionValue(const std::string& value);
bool WriteConnectionSetting(const std::string& value);

// "AllowedColorSpaces": 26 flags "0"/"1", one per colour-space keyword; at most 29
// characters are read. Default "01100000000000000000000000".
std::string ReadAllowedColorSpaces();
bool WriteAllowedColorSpaces(const std::string& flags);

// "AllowedIllumObs": 24 flags, one per illuminant/observer name; at most 29
// characters are read. Default "010000000100010000000000".
std::string ReadAllowedIllumObs();
bool WriteAllowedIllumObs(const std::string& flags);

// "Config": the stored configuration code, at most 99 characters; the model's
// default code when missing.
std::string ReadConfigSetting();
bool WriteConfigSetting(const std::string& code);

constexpr const char* kDefaultConnection = "USB";
constexpr const char* kDefaultAllowedColorSpaces = "01100000000000000000000000";
constexpr const char* kDefaultAllowedIllumObs = "010000000100010000000000";
