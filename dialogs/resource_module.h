// The module that carries the dialogs' templates and texts: the driver's DLL, or the
// program that links the driver's code directly (tests).
#pragma once

#include <windows.h>

#include <string>

HMODULE ResourceModule();

// The caption of the dialogs' plain message boxes: the module's file name without
// folder and extension.
std::wstring ApplicationName();
