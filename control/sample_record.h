// The stored sample that SetCurrentSample read back last; the sample getters read it.
#pragma once

#include <cstring>

struct SampleRecord {
    static constexpr int kTextSize = 45;  // 44 characters and the terminator
    static constexpr int kTags = 6;
    static constexpr int kSets = 20;
    static constexpr int kValues = 45;    // the first 31 hold 400 to 700 nm

    char standardGuid[kTextSize];
    char standardName[kTextSize];
    char group[kTextSize];                // nothing fills it
    int year, month, day, hour, minute, second;
    int tagCount;
    int setCount;
    char tags[kTags][kTextSize];
    float reflectances[kSets][kValues];
    char attributes[512];                 // nothing fills it

    SampleRecord() { Clear(); }
    void Clear() { memset(this, 0, sizeof *this); }
};
