// The library's entry point: start-up on process attach, shut-down on detach.
#include <windows.h>

#include "api/main_app.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        g_module = instance;
        DisableThreadLibraryCalls(instance);
        theApp.InitInstance();
        break;
    case DLL_PROCESS_DETACH:
        // A non-null `reserved` means the process is exiting rather than FreeLibrary.
        theApp.ExitInstance(reserved != nullptr);
        break;
    default:
        break;
    }
    return TRUE;
}
