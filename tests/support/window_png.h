// Saves what a person sees of a window as a PNG file, for screenshots that a test
// keeps in the build tree.
#pragma once

#include <windows.h>

#include <string>

namespace shots {

// Copies the window's screen area (frame included) into a PNG file. The window is
// repainted first, so what is saved is its current state. False when any step failed.
bool SaveWindowPng(HWND window, const std::wstring& path);

// The folder the build tree keeps screenshots in (SPECTRO_SCREENSHOTS, a Unix path
// read through Z:), created as needed; empty when the variable is not set.
std::wstring ScreenshotFolder();

}  // namespace shots
