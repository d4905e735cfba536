// One standard of a job, as the job source defines it and the upload sends it.
#pragma once

struct ToleranceRecord {
    char type[20] = {};          // upper case, such as "L*A*B*" or "DE94"
    char geometry[20] = {};      // the spectral set it applies to
    char illumObs[20] = {};      // such as "D65/10"
    char fourth[20] = {};        // never filled from a job source
    float limits[6] = {};        // in the order of the tolerance line
};

struct SpectroReference {
    static constexpr int kAngles = 20;
    static constexpr int kValues = 31;
    static constexpr int kTolerances = 10;

    char id[43] = {};            // sent as the standard's GUID
    char name[43] = {};          // blanks already replaced by "_"
    char angleNames[kAngles][20] = {};  // rows in use end at the first empty name
    float reflectances[kAngles][kValues] = {};
    int toleranceCount = 0;      // 0 to 10
    ToleranceRecord tolerances[kTolerances];

    // The rows in use: those before the first empty angle name.
    int AngleCount() const {
        int n = 0;
        while (n < kAngles && angleNames[n][0] != '\0') ++n;
        return n;
    }
};
