// The module's application object: start-up sets the folders, paths and flags and
// loads the model profile; shut-down disconnects the instrument.
#pragma once

#include <windows.h>

#include <atomic>

class CMainApp {
public:
    // Runs once when the process loads the library. Always returns 1.
    int InitInstance();
    // Runs when the library unloads. `processExit` is true when the whole process
    // ends: then the driver's other threads are already gone and nothing may wait.
    int ExitInstance(bool processExit);
};

extern CMainApp theApp;

// The library's own module; null in a program that links the driver statically.
extern HMODULE g_module;
// Set while the process is exiting; waits for driver threads are skipped then.
extern std::atomic<bool> g_processExiting;
