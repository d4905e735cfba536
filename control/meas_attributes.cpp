/*
 * Builds one colon-separated attribute line from the values gathered in MeasAttributeInputs,
 * turning the trigger item, profiling state and angle count into words through small helpers.
 * Nothing here sends a command to the instrument.
 */
#include "control/meas_attributes.h"

#include <cstdio>

#include "control/model_profile.h"

// In "M0.B2.T1.N0" the search hits index 5 and takes "T1", which gives "Button Press". Only one
// digit is read; a code without a readable T item, an empty one included, counts as mode 0, and
// digits above 3 give an empty text.
std::string TriggerText(const std::string& configCode) {
    std::size_t at = configCode.find(".T");
    std::string item = at == std::string::npos ? configCode.substr(0, 2) : configCode.substr(at + 1, 2);
    int mode = 0;
    if (std::sscanf(item.c_str(), "T%d", &mode) != 1) mode = 0;
    switch (mode) {
    case 0: return "Pressure";
    case 1: return "Button Press";
    case 2: return "Pressure and Button";
    case 3: return "Software";
    default: return std::string();
    }
}

std::string ProfilingText(char profilingState) {
    switch (profilingState) {
    case 'E': return "ON (Expired)";
    case 'N': return "ON";
    case 'X': return "OFF";
    default: return "Unknown";
    }
}

// Set 0 is named even when the count is 0.
std::string AnglesText(int angleCount) {
    std::string text = SpectralSetName(0);
    for (int set = 1; set < angleCount; ++set) {
        text += " / ";
        text += SpectralSetName(set);
    }
    return text;
}

std::string FormatMeasAttributes(const MeasAttributeInputs& in) {
    return "Mfg=Dudarid:Model=" + in.modelString + ":Serial Number=" + in.serialNumber +
           ":Mode=Reflectance:Angles=" + AnglesText(in.angleCount) +
           ":Calibration Status=" + (in.calibrated ? "Calibrated" : "Not Calibrated") +
           ":Aperture=" + in.aperture + ":Measurement Trigger=" + TriggerText(in.configCode) +
           ":Vadaveda=" + ProfilingText(in.profilingState);
}
