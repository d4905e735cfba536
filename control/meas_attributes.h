// The one-line description of how the connected instrument measures, as the host
// reads it with GetMeasAttributes. Portable: it formats what the instrument object knows.
#pragma once

#include <string>

struct MeasAttributeInputs {
    std::string modelString;
    std::string serialNumber;
    int angleCount = 0;
    bool calibrated = false;
    std::string aperture;
    std::string configCode;   // the stored configuration code
    char profilingState = 0;  // 'B', 'X', 'E', 'N' or 0
};

// From the code's T item (the first ".T", else the code's first two characters).
std::string TriggerText(const std::string& configCode);
std::string ProfilingText(char profilingState);
// The set names joined by " / ".
std::string AnglesText(int angleCount);
std::string FormatMeasAttributes(const MeasAttributeInputs& in);
