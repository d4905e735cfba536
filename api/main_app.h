// The module's application object: start-up sets the folders, paths and flags and
// loads the model profile; shut-down disconnects the instrument.
#pragma once

#include "base/module_instance.h"

class CMainApp {
public:
    // Runs once when the process loads the library. Always returns 1.
    int InitInstance();
    // Runs when the library unloads. `processExit` is true when the whole process
    // ends: then the driver's other threads are already gone and nothing may wait.
    int ExitInstance(bool processExit);
};

extern CMainApp theApp;
