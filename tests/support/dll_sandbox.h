// A private copy of the driver DLL in a folder of its own, with its own Spectro.ini,
// so each test sees its own data folder, log and settings.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "tools/driver_library.h"

std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// A new empty folder under the wine prefix's temporary folder.
std::string MakeTempFolder(const char* tag);
std::string EnvironmentText(const char* name);
// The folder of this test program.
std::wstring ExeFolder();

class DllSandbox {
public:
    // Copies the DLL into `folder` (created as needed) and writes `spectroIni` beside
    // it when not empty. Nothing is loaded yet.
    DllSandbox(const std::string& folder, const std::string& spectroIni);
    ~DllSandbox();

    const std::string& Folder() const { return folder_; }
    std::string DllPath() const { return folder_ + "\\Zu47VE+ZUZ.dll"; }

    bool Load();
    bool Unload();
    DriverLibrary& Driver() { return *driver_; }

    template <class Fn>
    Fn Get(const char* name) const {
        return driver_ ? driver_->Get<Fn>(name) : nullptr;
    }

private:
    std::string folder_;
    std::unique_ptr<DriverLibrary> driver_;
};

// The built DLL that the tests copy: SPECTRO_DLL relative to the working folder.
std::string BuiltDllPath();
