// Every global object of the driver, in one translation unit so that they are built
// in this order when the library loads and destroyed in the reverse order when it
// unloads (after CMainApp::ExitInstance has disconnected the instrument).
#include <atomic>
#include <string>

#include "control/instrument.h"
#include "jobs/job_progress_box.h"
#include "jobs/job_queue.h"
#include "control/model_profile.h"
#include "base/critical_section.h"
#include "base/language.h"
#include "base/log_state.h"
#include "api/main_app.h"
#include "base/module_instance.h"
#include "base/module_state.h"
#include "files/unzipper.h"
#include "files/zipper.h"

// Guards the log and the last-error pair; built before anything that may log and
// destroyed after it.
CriticalSection g_logLock;

CMainApp theApp;
std::string g_moduleFolder;
std::string g_logPath;
LogTexts g_logTexts;            // last command text and last reply text
std::string g_settingsPath;
LastErrorSlots g_lastErrorText;
std::wstring g_waitBoxText;
std::wstring g_languageFilePath;
std::wstring g_languageCode;
ModelProfile g_modelProfile;
CInstrument g_instrument;
JobProgressBox g_jobProgressBox;
CJobQueue g_jobQueue(g_instrument, g_jobProgressBox);
CZipper theZipper;
CUnzipper theUnzipper;

// Plain values: constant-initialised before any code runs.
int g_deviceServiceMode = 0;
int g_appLocalMode = 0;
std::atomic<int> g_messageBoxes{1};
std::atomic<int> g_legacy{0};
int g_profile = 0;
int g_debug = 0;
int g_logLimit = 64000;
HMODULE g_module = nullptr;
std::atomic<bool> g_processExiting{false};
std::atomic<bool> g_libraryDetaching{false};
