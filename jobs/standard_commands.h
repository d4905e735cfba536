// The instrument commands that define one standard's reflectances and tolerances.
// Numbers are written as "%f" writes them in the "C" locale, whatever the host's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "jobs/spectro_reference.h"

// What the connected model knows, each looked up with exact, case-sensitive keys.
struct StandardUploadMaps {
    const std::map<std::string, unsigned char>& angles;    // "SPIN", and "SPEX" on two-angle models
    const std::map<std::string, unsigned char>& illumObs;  // "A/2" ... "F12/10"
    const std::map<std::string, std::string>& kinds;       // tolerance type -> instrument kind
    int wavelengths;                                       // values sent per reflectance row
};

// One "Standard Set Refl <angle> <v>..." per angle in use whose name the model knows.
std::vector<std::string> ReflectanceCommands(const SpectroReference& standard, const StandardUploadMaps& maps);

// The tolerance commands of the records that have a kind, a known geometry and a known
// illuminant/observer, in slots 1 to 6; records after the sixth sent one are dropped.
std::vector<std::string> ToleranceCommands(const SpectroReference& standard, const StandardUploadMaps& maps);
