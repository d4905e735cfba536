// The simulated instrument's folders and files.
#include "sim/core/instrument_state.h"

#include <cstdint>

namespace sim {

namespace {

// Folder and file names match exactly, case included, and the first match wins. The result points
// into the vector, so it goes stale once the vector grows or an element before it is erased.
template <class Folders>
auto* FindIn(Folders& folders, const std::string& name) {
    for (auto& folder : folders)
        if (folder.name == name) return &folder;
    // The cast gives the null the same pointer type as &folder, const or not; auto deduction needs
    // both returns to agree.
    return static_cast<decltype(&folders[0])>(nullptr);
}

template <class Folder>
auto* FindFileIn(Folder* folder, const std::string& name) {
    // A null folder gives a null file, so FindFile can pass on FindFolder's result unchecked.
    if (!folder) return static_cast<decltype(&folder->files[0])>(nullptr);
    for (auto& file : folder->files)
        if (file.name == name) return &file;
    return static_cast<decltype(&folder->files[0])>(nullptr);
}

}  // namespace

// What a fresh instrument holds: the five system folders and a few of the user's.
FileSystem::FileSystem() {
    // The order of these calls is the listing order, since each new folder goes to the end.
    Store("FACTORY", "CAL.DAT", std::string(1200, '\x5A'));
    Store("SAMPLES", "S0001.SMP", "sample one");
    Store("JOBS", "JOB1.QJB", "job one");
    Store("JOBMISC", "JOBS.LST", "JOB1");
    Store("IMGS", "LOGO.BMP", std::string(3000, '\x11'));
    Store("STANDARDS", "STD1.STD", "standard one");
    Store("SETTINGS", "USER.INI", "[User]\r\nName=\r\n");
    AddFolder("NOTES");
}

Folder* FileSystem::FindFolder(const std::string& name) { return FindIn(folders, name); }
const Folder* FileSystem::FindFolder(const std::string& name) const { return FindIn(folders, name); }

StoredFile* FileSystem::FindFile(const std::string& folder, const std::string& name) {
    return FindFileIn(FindFolder(folder), name);
}
const StoredFile* FileSystem::FindFile(const std::string& folder, const std::string& name) const {
    return FindFileIn(FindFolder(folder), name);
}

// The reference holds only until the next folder is added, because push_back may move them all.
Folder& FileSystem::AddFolder(const std::string& name) {
    if (Folder* existing = FindFolder(name)) return *existing;
    folders.push_back(Folder{name, {}});
    return folders.back();
}

void FileSystem::Store(const std::string& folder, const std::string& name, std::string data) {
    // Replacing data in place keeps the file's position in the listing; a new file goes last. A
    // null here means that either the folder or the file is missing, and AddFolder below covers
    // both.
    if (StoredFile* existing = FindFile(folder, name)) {
        existing->data = std::move(data);
        return;
    }
    AddFolder(folder).files.push_back(StoredFile{name, std::move(data)});
}

std::string PatternData(std::size_t size, const std::string& seed) {
    std::uint32_t x = 2166136261u;
    // FNV-1a hash of the seed, wrapping at 32 bits. An empty seed leaves the starting value as it
    // is.
    for (unsigned char c : seed) x = (x ^ c) * 16777619u;
    std::string data(size, '\0');
    for (char& byte : data) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very few
        // steps.
        byte = static_cast<char>(x >> 24);
    }
    return data;
}

bool FileSystem::Remove(const std::string& folder, const std::string& name) {
    Folder* f = FindFolder(folder);
    if (!f) return false;
    for (auto it = f->files.begin(); it != f->files.end(); ++it) {
        if (it->name == name) {
            // erase invalidates the iterator, so the loop must end here. The folder stays, even
            // when it is now empty.
            f->files.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace sim
