/*
 * Checks the colon-separated attribute text built from a model's identification and settings. The
 * full line is compared once, and the helpers that turn the configuration code, profiling letter
 * and angle count into words are then tested apart.
 */
#include <gtest/gtest.h>

#include "control/meas_attributes.h"

TEST(MeasAttributes, TwoSetModelCalibratedWithButtonTrigger) {
    MeasAttributeInputs in;
    in.modelString = "Zu47VE+ZUZ";
    in.serialNumber = "1234567";
    in.angleCount = 2;
    in.calibrated = true;
    in.aperture = "Medium";
    in.configCode = "M0.B2.T1.N0.S0";
    in.profilingState = 'N';
    EXPECT_EQ(FormatMeasAttributes(in),
              "Mfg=Dudarid:Model=Zu47VE+ZUZ:Serial Number=1234567:Mode=Reflectance:Angles=SPIN / SPEX:"
              "Calibration Status=Calibrated:Aperture=Medium:Measurement Trigger=Button Press:Vadaveda=ON");
}

// The digit after ".T" picks the text. An unknown digit gives an empty text, but a code without a
// T item falls back to "Pressure".
TEST(MeasAttributes, TriggerFromTheTItem) {
    struct Case {
        const char* code;
        const char* trigger;
    };
    const Case cases[] = {
        {"M0.B2.T0.N0", "Pressure"},
        {"M0.B2.T1.N0", "Button Press"},
        {"M0.B2.T2.N0", "Pressure and Button"},
        {"M0.B2.T3.N0", "Software"},
        {"M0.B2.T9.N0", ""},
        {"M0.B2.N0.S0", "Pressure"},  // no T item
        {"T3.M0", "Software"},        // no ".T": the code's first two characters
        {"", "Pressure"},
    };
    for (const Case& c : cases) EXPECT_EQ(TriggerText(c.code), c.trigger) << c.code;
}

// Letters outside E, N and X, and the zero of an unset state, read as "Unknown".
TEST(MeasAttributes, ProfilingFromTheStateLetter) {
    EXPECT_EQ(ProfilingText('E'), "ON (Expired)");
    EXPECT_EQ(ProfilingText('N'), "ON");
    EXPECT_EQ(ProfilingText('X'), "OFF");
    EXPECT_EQ(ProfilingText('B'), "Unknown");
    EXPECT_EQ(ProfilingText(0), "Unknown");
}

TEST(MeasAttributes, AnglesOfOneAndTwoSets) {
    EXPECT_EQ(AnglesText(1), "SPIN");
    EXPECT_EQ(AnglesText(2), "SPIN / SPEX");
}
