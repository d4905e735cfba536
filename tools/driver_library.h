// Loads the driver DLL at run time, as a host application does, and finds its
// exports by name. Used by the console host and by the tests of the real DLL.
#pragma once

#include <windows.h>

#include <string>

class DriverLibrary {
public:
    explicit DriverLibrary(const char* path) : module_(LoadLibraryA(path)) {}
    ~DriverLibrary() { Unload(); }
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }

    // Returns FreeLibrary's result; false when nothing was loaded.
    bool Unload() {
        if (!module_) return false;
        BOOL ok = FreeLibrary(module_);
        module_ = nullptr;
        return ok != FALSE;
    }

    // The export of that name with the caller's signature, or null.
    template <class Fn>
    Fn Get(const char* name) const {
        return module_ ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    }

private:
    HMODULE module_;
};
