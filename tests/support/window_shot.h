// Screenshots of the driver's windows under the virtual display, kept in the build
// tree so a person can look at them.
#pragma once

#include <windows.h>

#include <string>

// Saves what the screen shows of the window (frame included) as a PNG file at `path`,
// after the window has repainted itself; the window should be on top. False when
// nothing could be captured or written.
bool SaveWindowPng(HWND window, const std::wstring& path);

// The folder "screenshots" beside the test program, created as needed, with a
// trailing backslash.
std::wstring ScreenshotFolder();
