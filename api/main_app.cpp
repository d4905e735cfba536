#include "api/main_app.h"

#include <ole2.h>
#include <shlobj.h>
#include <winsock2.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/instrument.h"
#include "control/model_profile.h"
#include "base/data_folder.h"
#include "base/error_codes.h"
#include "base/language.h"
#include "base/log.h"
#include "base/module_state.h"

namespace {

std::string EnvironmentValue(const char* name) {
    // GetEnvironmentVariableA sees changes made after the C runtime copied the
    // environment; getenv would not.
    char buf[32768];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return std::string();
    return std::string(buf, n);
}

std::string ModuleFolder() {
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(g_module, path, sizeof path);
    std::string full(path, n < sizeof path ? n : 0);
    size_t slash = full.rfind('\\');
    return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

std::string IniText(const char* section, const char* key, const std::string& ini) {
    char value[260] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof value, ini.c_str());
    return value;
}

// Creates every missing level of the folder; what could not be created is logged
// once the log path is known, so a lost log or settings file is never silent.
std::string CreateFolderChain(const std::string& folder) {
    std::string failed;
    for (const std::string& level : FolderChain(folder)) {
        if (GetFileAttributesA(level.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        if (!CreateDirectoryA(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            char text[1024];
            snprintf(text, sizeof text, errtext::kDataFolder, level.c_str(), GetLastError());
            failed = text;
            break;
        }
    }
    return failed;
}

void AppendModuleFolderToPath() {
    std::string path = EnvironmentValue("Path");
    if (path.find(g_moduleFolder) != std::string::npos) return;
    std::string entry = "Path=" + path + ";" + g_moduleFolder;
    _putenv(entry.c_str());
}

}  // namespace

int CMainApp::InitInstance() {
    OleInitialize(nullptr);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    g_moduleFolder = ModuleFolder();
    const std::string ini = g_moduleFolder + "\\Spectro.ini";

    char commonAppData[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, commonAppData, CSIDL_COMMON_APPDATA, FALSE);

    DataFolderInputs in;
    in.moduleFolder = g_moduleFolder;
    in.makerFolder = EnvironmentValue("CommonProgramFiles") + "\\Dudarid";
    in.commonAppData = commonAppData;
    in.iniDataPath = IniText("Data", "Path", ini);
    in.userName = EnvironmentValue("USERNAME");
    DataFolderChoice choice = ChooseDataFolder(in);
    g_deviceServiceMode = choice.deviceServiceMode ? 1 : 0;
    g_appLocalMode = choice.appLocalMode ? 1 : 0;
    if (choice.appLocalMode) g_messageBoxes = 0;

    std::string folderError = CreateFolderChain(choice.folder);

    g_instrument.LoadModelProfile();

    g_logPath = choice.folder + "spectro.log";
    g_settingsPath = choice.folder + g_modelProfile.modelString + ".ini";

    AppendModuleFolderToPath();
    SetLanguageId(GetUserDefaultUILanguage());
    if (!setlocale(LC_NUMERIC, "usa")) setlocale(LC_NUMERIC, "C");

    g_profile = static_cast<int>(GetPrivateProfileIntA("Options", "Profile", 0, ini.c_str()));
    g_debug = static_cast<int>(GetPrivateProfileIntA("Options", "Debug", 0, ini.c_str()));
    if (g_debug != 0) g_logLimit = 5000000;

    // The log may still be writable when only an outer level failed (for example a
    // folder that exists but could not be checked); if not, the line is lost as any other.
    if (!folderError.empty()) {
        OutputDebugStringA(folderError.c_str());
        LogLine(folderError.c_str());
    }
    return 1;
}

int CMainApp::ExitInstance(bool processExit) {
    g_processExiting = processExit;
    g_libraryDetaching = true;
    g_instrument.Disconnect();
    WSACleanup();
    return 0;
}
