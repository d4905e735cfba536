/*
 * Puts files in place for tests and gives a sandbox its own copy of the driver DLL to load. The
 * constructor creates the folder, copies the built DLL and writes the ini text; Load then creates
 * the library object that Driver and Get work on, and Unload destroys it. Driver may therefore be
 * called only between Load and Unload.
 */
#include "tests/support/dll_sandbox.h"

#include <cstdio>
#include <vector>

#include "base/data_folder.h"

std::string EnvironmentText(const char* name) {
    char buf[32768];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    // On success the count excludes the terminator; for a buffer that is too small it is the size
    // needed. An unset variable and an overlong one thus both read as empty.
    return (n == 0 || n >= sizeof buf) ? std::string() : std::string(buf, n);
}

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring full(path, n);
    return full.substr(0, full.rfind(L'\\'));
}

std::string ReadWholeFile(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return std::string();
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes what is still buffered, so its result counts too. It stands first so that the
    // file is closed even after a short fwrite.
    return fclose(f) == 0 && ok;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

static void CreateChain(const std::string& folder) {
    for (const std::string& level : FolderChain(folder + "\\")) CreateDirectoryA(level.c_str(), nullptr);
}

std::string MakeTempFolder(const char* tag) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    static LONG counter = 0;
    // A folder that did not exist before: earlier runs may have left theirs behind.
    for (;;) {
        char name[MAX_PATH * 2];
        snprintf(name, sizeof name, "%sspectro-%s-%lu-%llu-%ld", temp, tag, GetCurrentProcessId(),
                 static_cast<unsigned long long>(GetTickCount64()), InterlockedIncrement(&counter));
        // Creation fails for a name that exists, so success proves the folder is new; the counter
        // gives the next round another name.
        if (CreateDirectoryA(name, nullptr)) return name;
    }
}

std::string BuiltDllPath() {
    std::string name = EnvironmentText("SPECTRO_DLL");
    if (name.empty()) name = "Zu47VE+ZUZ.dll";
    char full[MAX_PATH * 2];
    GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    return full;
}

DllSandbox::DllSandbox(const std::string& folder, const std::string& spectroIni) : folder_(folder) {
    CreateChain(folder_);
    CopyFileA(BuiltDllPath().c_str(), DllPath().c_str(), FALSE);
    if (!spectroIni.empty()) WriteWholeFile(folder_ + "\\Spectro.ini", spectroIni);
}

DllSandbox::~DllSandbox() { Unload(); }

bool DllSandbox::Load() {
    driver_ = std::make_unique<DriverLibrary>(DllPath().c_str());
    return driver_->Loaded();
}

bool DllSandbox::Unload() {
    // With nothing loaded this does no work, so the destructor can follow an explicit Unload.
    if (!driver_) return false;
    bool ok = driver_->Unload();
    driver_.reset();
    return ok;
}
