#include "files/file_names.h"

#include <cstring>

bool IsSafeInstrumentName(const std::string& name) {
    if (name.empty() || name.size() > kMaxInstrumentNameLength) return false;
    // Dots inside a name are the instrument's own ("notes..txt"); only the two names
    // that mean this folder and the one above could leave the folder meant.
    if (name == "." || name == "..") return false;
    for (unsigned char c : name) {
        if (c <= 0x20 || c == 0x7F) return false;
        if (std::strchr("|/\\:<>\"?*", c)) return false;
    }
    return true;
}

bool SplitArchiveEntryName(const std::string& entry, std::string& folder, std::string& file) {
    std::size_t cut = entry.find('\\');
    if (cut == std::string::npos) return false;
    std::string first = entry.substr(0, cut);
    // A further backslash stays in this piece and fails the check: "A\B\C" gives "B\C", which is
    // refused.
    std::string second = entry.substr(cut + 1);
    if (!IsSafeInstrumentName(first) || !IsSafeInstrumentName(second)) return false;
    folder = std::move(first);
    file = std::move(second);
    return true;
}

bool IsExcludedFromBackup(const std::string& folder) {
    static const char* const kExcluded[] = {"FACTORY", "SAMPLES", "JOBS", "JOBMISC", "IMGS"};
    for (const char* excluded : kExcluded)
        if (folder == excluded) return true;
    return false;
}
