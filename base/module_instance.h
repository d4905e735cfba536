// The library's module handle and the process-exit flag: set by the entry point and
// the shut-down above, read by every layer that must not wait while the process ends.
#pragma once

#include <windows.h>

#include <atomic>

// The library's own module; null in a program that links the driver statically.
extern HMODULE g_module;
// Set while the process is exiting; waits for driver threads are skipped then.
extern std::atomic<bool> g_processExiting;
// Set while the library unloads: the loader lock is held, so no thread's handle can
// become signalled and waits for driver threads go by their flags alone.
extern std::atomic<bool> g_libraryDetaching;
