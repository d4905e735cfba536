// "screenpng": the instrument's display saved as a PNG file. Runs inside Execute,
// under the port lock.
#pragma once

#include <string>

// `line` is the interpreter's whole line (for the log), `fileName` the rest of it
// after the keyword, unchanged; empty means "image.png" in the current folder.
// 0 when the file was written, else the failure's code (recorded as the last error).
int CaptureScreen(const std::string& line, const std::string& fileName);
