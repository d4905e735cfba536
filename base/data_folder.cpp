/*
 * Picks the data folder from paths and names alone, then lists the folder levels that lead to it.
 * CMainApp::InitInstance creates those levels in the order given and appends file names directly
 * to the chosen folder, so the closing backslash is essential. Neither function touches the disk.
 */
#include "base/data_folder.h"

#include "base/text_util.h"

namespace {

std::string TrimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace

DataFolderChoice ChooseDataFolder(const DataFolderInputs& in) {
    DataFolderChoice out;
    const std::string shared = in.commonAppData + "\\Dudarid\\";
    const std::string& mod = in.moduleFolder;
    static const std::string kService = "HubAgentFolder";
    // Compares the last 14 characters only; the size test keeps the substr start from going below
    // zero.
    if (mod.size() >= kService.size() + 1 && EqualsIgnoringCase(mod.substr(mod.size() - kService.size()), kService)) {
        out.deviceServiceMode = true;
        out.folder = shared;
        return out;
    }
    if (!EqualsIgnoringCase(in.makerFolder, mod)) {
        out.appLocalMode = true;
        std::string path = TrimBlanks(in.iniDataPath);
        if (path.empty()) {
            out.folder = shared;
            return out;
        }
        if (path.back() != '\\') path += '\\';
        bool network = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
        bool drive = path.size() >= 2 && path[1] == ':';
        // "D:\Logs" becomes "D:\Logs\", while a plain "Logs" lands below the common application
        // data folder.
        out.folder = (network || drive) ? path : in.commonAppData + "\\" + path;
        return out;
    }
    out.folder = mod + "\\" + in.userName + "\\";
    return out;
}

std::vector<std::string> FolderChain(const std::string& folder) {
    std::vector<std::string> chain;
    size_t start = 0;
    if (folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\') {
        // \\server\share itself can't be created; start below it.
        size_t server = folder.find('\\', 2);
        // For "\\srv\share\a\" this is the backslash after "share", so the first level listed is
        // "\\srv\share\a".
        start = server == std::string::npos ? folder.size() : folder.find('\\', server + 1);
        if (start == std::string::npos) start = folder.size();
    } else if (folder.size() >= 2 && folder[1] == ':') {
        start = 2;
    }
    for (size_t pos = folder.find('\\', start + 1); pos != std::string::npos; pos = folder.find('\\', pos + 1)) {
        // A doubled backslash would otherwise list the same level twice.
        if (pos > 0 && folder[pos - 1] != '\\') chain.push_back(folder.substr(0, pos));
    }
    return chain;
}
