/*
 * Turns one standard into the text commands that define it on the instrument. Both builders only
 * return the commands in sending order and leave the sending to the caller. Each filters the
 * standard against the maps of the connected model, so an angle, geometry or illuminant the model
 * does not know yields no command rather than a failure.
 */
#include "jobs/standard_commands.h"

#include "base/decimal_number.h"

namespace {

constexpr int kToleranceSlots = 6;

std::string Numbers(const float* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + FormatFixed6(values[i]);
    return text;
}

}  // namespace

std::vector<std::string> ReflectanceCommands(const SpectroReference& standard, const StandardUploadMaps& maps) {
    std::vector<std::string> commands;
    // The smaller count keeps the loop inside the 31 stored values of a row when the model asks
    // for more.
    const int values = maps.wavelengths < SpectroReference::kValues ? maps.wavelengths : SpectroReference::kValues;
    const int angles = standard.AngleCount();
    for (int j = 0; j < angles; ++j) {
        if (!maps.angles.count(standard.angleNames[j])) continue;
        std::string command = std::string("Standard Set Refl ") + standard.angleNames[j];
        for (int w = 0; w < values; ++w) command += " " + FormatFixed6(standard.reflectances[j][w]);
        commands.push_back(command);
    }
    return commands;
}

std::vector<std::string> ToleranceCommands(const SpectroReference& standard, const StandardUploadMaps& maps) {
    std::vector<std::string> commands;
    // The slot moves on only after a record is sent, so skipped records leave no gap: if records 0
    // and 2 are usable, they take slots 1 and 2.
    int slot = 1;
    const int count = standard.toleranceCount < SpectroReference::kTolerances ? standard.toleranceCount
                                                                               : SpectroReference::kTolerances;
    for (int r = 0; r < count && slot <= kToleranceSlots; ++r) {
        const ToleranceRecord& t = standard.tolerances[r];
        auto kind = maps.kinds.find(t.type);
        if (kind == maps.kinds.end() || !maps.angles.count(t.geometry) || !maps.illumObs.count(t.illumObs)) continue;
        const float* l = t.limits;
        std::string high, low, coef;
        const std::string& k = kind->second;
        if (k == "dLab" || k == "dHunterLab" || k == "dLCH") {
            // Limits 1 1 1 -1 -1 -1 mirror each other, so low stays empty and "Asymmetric 0"
            // follows; with -2 as the fourth value all three low limits are sent.
            high = Numbers(l, 3);
            // A value that is no number compares unequal, so it counts as different.
            if (l[3] != -l[0] || l[4] != -l[1] || l[5] != -l[2]) low = Numbers(l + 3, 3);
        } else if (k == "dELab") {
            high = FormatFixed6(l[0]) + " 0 0";
        } else if (k == "dEcmc") {
            // The limit comes third in this record; the two values before it are coefficients,
            // padded with zeros to five.
            high = FormatFixed6(l[2]) + " 0 0";
            coef = Numbers(l, 2) + " 0 0 0";
        } else if (k == "dE94" || k == "dE2000") {
            // Here the limit comes fourth, after three coefficients.
            high = FormatFixed6(l[3]) + " 0 0";
            coef = Numbers(l, 3) + " 0 0";
        }
        const std::string d = std::to_string(slot);
        commands.push_back("Standard Set Tolerance Type " + d + " " + k);
        commands.push_back("Standard Set Tolerance Geometry " + d + " " + t.geometry);
        commands.push_back("Standard Set Tolerance IllumObs " + d + " " + t.illumObs);
        commands.push_back("Standard Set Tolerance High " + d + " " + high);
        if (low.empty()) {
            commands.push_back("Standard Set Tolerance Asymmetric " + d + " 0");
        } else {
            commands.push_back("Standard Set Tolerance Asymmetric " + d + " 1");
            commands.push_back("Standard Set Tolerance Low " + d + " " + low);
        }
        if (!coef.empty()) commands.push_back("Standard Set Tolerance Coef " + d + " " + coef);
        commands.push_back("Standard Set Tolerance Enable " + d);
        ++slot;
    }
    return commands;
}
