// Where the driver keeps its log and settings, chosen from where the library lies.
// Pure text rules, so they can be tested without a file system.
#pragma once

#include <string>
#include <vector>

struct DataFolderInputs {
    std::string moduleFolder;   // no trailing backslash
    std::string makerFolder;    // "%CommonProgramFiles%\Dudarid"
    std::string commonAppData;  // CSIDL_COMMON_APPDATA
    std::string iniDataPath;    // [Data] Path of Spectro.ini, as read
    std::string userName;       // %USERNAME%
};

struct DataFolderChoice {
    std::string folder;         // always ends with a backslash
    bool deviceServiceMode = false;
    bool appLocalMode = false;
};

DataFolderChoice ChooseDataFolder(const DataFolderInputs& in);

// Every folder of the chain, outermost first, that must exist for `folder` to exist
// ("C:\a\b\" gives "C:\a", "C:\a\b"; network paths start below the share).
std::vector<std::string> FolderChain(const std::string& folder);
