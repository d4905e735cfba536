// Module-wide state set up while the library loads. The paths and mode flags are
// written once by CMainApp::InitInstance, before any export can run, and only read
// afterwards; the two switches that change later are atomics.
#pragma once

#include <atomic>
#include <string>

extern std::string g_moduleFolder;   // folder of the library's own file, no trailing backslash
extern std::string g_logPath;        // data folder + "spectro.log"
extern std::string g_settingsPath;   // data folder + model string + ".ini"

extern int g_deviceServiceMode;
extern int g_appLocalMode;
extern std::atomic<int> g_messageBoxes;  // failed connects show a message box
extern std::atomic<int> g_legacy;        // set by Instrument_Initialize, never cleared
extern int g_profile;
extern int g_debug;
extern int g_logLimit;               // bytes; the log is cut to its newest half past this

inline int DebugLevel() { return g_debug; }
