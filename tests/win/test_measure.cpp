// Measurement and spectral data against the simulated instrument.
#include <gtest/gtest.h>

#include <climits>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "base/error_codes.h"
#include "base/log.h"
#include "base/module_state.h"
#include "sim_instrument_fixture.h"

namespace {

// Measures through g_instrument against the simulated instrument of the base fixture. A test
// usually sets the spectra or arms a fault first, then calls Measure and checks the result, the
// last error, the stored values and sometimes the commands the simulator logged. Measure fetches
// the two spectral sets and then asks for the calibration status. Reading a value clears the
// data-ready flag, so tests look at IsDataReady before they read spectra.
class MeasureTest : public SimInstrumentTest {
protected:
    // Sets both spectral sets of the next measurement to values the default lacks.
    void SetDistinctSpectra() {
        // The two sets differ from each other as well, so a swap of SPIN and SPEX would be
        // noticed.
        spin_ = DistinctSpectrum(11.25);
        spex_ = DistinctSpectrum(63.5);
        SetSim("spin", spin_);
        SetSim("spex", spex_);
    }
    // The value the instrument sends at this wavelength index, as the driver reads it.
    static float Expected(const std::string& spectrum, int index) {
        const char* p = spectrum.c_str();
        char* end = nullptr;
        // Walks through the text number by number; strtod skips the space in front of each. The
        // result is narrowed to float only at the end, which lets the tests compare for exact
        // equality.
        double v = 0;
        for (int i = 0; i <= index; ++i) {
            v = std::strtod(p, &end);
            p = end;
        }
        return static_cast<float>(v);
    }
    std::string spin_, spex_;
};

TEST_F(MeasureTest, MeasureDeliversBothSetsExactly) {
    SetDistinctSpectra();
    // Drops what the setup sent, so the list below holds this measurement's commands alone.
    ClearSent();
    ASSERT_EQ(g_instrument.Measure(), 1) << LastErrorText();
    EXPECT_EQ(g_instrument.IsDataReady(), 1);
    for (int i = 0; i < kWavelengthCount; ++i) {
        EXPECT_EQ(g_instrument.GetSpectralData(0, i), Expected(spin_, i)) << "SPIN " << i;
        EXPECT_EQ(g_instrument.GetSpectralData(1, i), Expected(spex_, i)) << "SPEX " << i;
    }
    // The reads above have used the data up.
    EXPECT_EQ(g_instrument.IsDataReady(), 0);
    // The calibration query comes last, after both sets are fetched, and sets the flag checked
    // next.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Meas", "Meas Get SPIN", "Meas Get SPEX", "CalStatus Get"}));
    EXPECT_EQ(g_instrument.calibration.calibrated, 1);
}

TEST_F(MeasureTest, RefusedMeasurementsRecordTheirErrorAndPause) {
    struct Case {
        int status;
        int lastError;
        bool pauses;
    };
    const Case cases[] = {
        {132, err::kNeedsCalibration, true},
        {133, err::kNeedsCalibration, true},
        {142, err::kNeedsCalibration, true},
        {148, 148, true},
        {2, 2, false},
    };
    for (const Case& c : cases) {
        sim_.Arm(sim::Fault::Matching("Meas").Status(c.status));
        double start = NowMs();
        EXPECT_EQ(g_instrument.Measure(), 0) << c.status;
        double took = NowMs() - start;
        EXPECT_EQ(LastErrorCode(), c.lastError) << c.status;
        if (c.lastError == err::kNeedsCalibration) {
            EXPECT_STREQ(LastErrorText(), "FAILED Measure:  Needs Calibration");
        }
        if (c.pauses) {
            EXPECT_GE(took, 499.0) << c.status;
        } else {
            // Less than the pause alone: the exchange may take long on a loaded machine.
            EXPECT_LT(took, 500.0) << c.status;
        }
        EXPECT_EQ(g_instrument.IsDataReady(), 0) << c.status;
    }
}

TEST_F(MeasureTest, AnUncalibratedInstrumentRefusesWithItsStatus) {
    // Here the refusal comes from the instrument's own state instead of an armed fault.
    SetSim("calibrated", "0");
    SetSim("cal.status", "133");
    EXPECT_EQ(g_instrument.Measure(), 0);
    EXPECT_EQ(LastErrorCode(), err::kNeedsCalibration);
}

TEST_F(MeasureTest, ABusyMeasIsPolledToItsEnd) {
    sim::BusyRule rule;
    rule.pattern = "Meas";
    rule.waitMs = 50;
    rule.totalMs = 500;
    // Three polls find the instrument still busy and a fourth finds it done, hence four "Meas
    // DONE?" lines. The sets are fetched only after that.
    rule.polls = 3;
    // The rule applies to one "Meas" only.
    rule.times = 1;
    sim_.AddBusy(rule);
    SetDistinctSpectra();
    ClearSent();
    ASSERT_EQ(g_instrument.Measure(), 1) << LastErrorText();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Meas", "Meas DONE?", "Meas DONE?", "Meas DONE?", "Meas DONE?",
                                                "Meas Get SPIN", "Meas Get SPEX", "CalStatus Get"}));
    EXPECT_EQ(g_instrument.GetSpectralData(1, 30), Expected(spex_, 30));
}

TEST_F(MeasureTest, AShortSetReplyFailsAndKeepsWhatCameBefore) {
    SetDistinctSpectra();
    // Cuts off the last number, leaving 30 of 31. Indexes 0 to 29 are stored, and the 30 in the
    // error text is the first index without a value.
    std::string thirty = spex_.substr(0, spex_.rfind(' '));
    sim_.Arm(sim::Fault::Matching("Meas Get SPEX").Reply("Meas 0x0 " + thirty));
    EXPECT_EQ(g_instrument.Measure(), 0);
    EXPECT_EQ(LastErrorCode(), err::kMeasDataShort);
    EXPECT_STREQ(LastErrorText(), "GetMeasData: Insufficient spectral data - Angle=SPEX, Last WL=30");
    // Has to come before the reads below, which would clear the flag themselves.
    EXPECT_EQ(g_instrument.IsDataReady(), 0);
    EXPECT_EQ(g_instrument.GetSpectralData(0, 5), Expected(spin_, 5));
    EXPECT_EQ(g_instrument.GetSpectralData(1, 29), Expected(spex_, 29));
    EXPECT_EQ(g_instrument.GetSpectralData(1, 30), 0.0f);
}

TEST_F(MeasureTest, AFailedMeasurementLeavesNoStaleDataReady) {
    ASSERT_EQ(g_instrument.Measure(), 1);
    // The flag is checked without reading a value, so it is still set when the second measurement
    // starts and must be cleared by the failure.
    ASSERT_EQ(g_instrument.IsDataReady(), 1);
    sim_.Arm(sim::Fault::Matching("Meas").Status(148));
    EXPECT_EQ(g_instrument.Measure(), 0);
    EXPECT_EQ(g_instrument.IsDataReady(), 0);
    // The earlier values are wiped as well, not just marked as not ready.
    EXPECT_EQ(g_instrument.GetSpectralData(0, 0), 0.0f);
}

TEST_F(MeasureTest, SetsAreClampedAndIndexesOutsideTheRowReadNothing) {
    SetDistinctSpectra();
    ASSERT_EQ(g_instrument.Measure(), 1);
    // A set number below 0 counts as 0 and one above 1 as 1. A wavelength index is not clamped:
    // outside 0 to 30 the result is 0.
    EXPECT_EQ(g_instrument.GetSpectralData(-1, 3), Expected(spin_, 3));
    EXPECT_EQ(g_instrument.GetSpectralData(5, 3), Expected(spex_, 3));
    EXPECT_EQ(g_instrument.GetSpectralData(0, -1), 0.0f);
    EXPECT_EQ(g_instrument.GetSpectralData(0, 31), 0.0f);
    EXPECT_EQ(g_instrument.GetSpectralData(1, 1 << 30), 0.0f);
    EXPECT_EQ(g_instrument.GetSpectralData(0x7fffffff, -0x7fffffff), 0.0f);
}

TEST_F(MeasureTest, AnyReadClearsDataReady) {
    ASSERT_EQ(g_instrument.Measure(), 1);
    // Index 99 lies outside the row and gives no value, but the call still counts as a read.
    g_instrument.GetSpectralData(0, 99);
    EXPECT_EQ(g_instrument.IsDataReady(), 0);
}

TEST_F(MeasureTest, CalibratedFlagFollowsTheInstrumentAfterAMeasurement) {
    ASSERT_EQ(g_instrument.Measure(), 1);
    EXPECT_EQ(g_instrument.calibration.calibrated, 1);
    // A zero status with "WHITE" still pending means not calibrated. The measurement itself
    // succeeds; only the flag changes.
    sim_.Arm(sim::Fault::Matching("CalStatus Get").Reply("CalStatus 0x0 WHITE"));
    ASSERT_EQ(g_instrument.Measure(), 1);
    EXPECT_EQ(g_instrument.calibration.calibrated, 0);
}

TEST_F(MeasureTest, ALinkFailureDisconnects) {
    // Without any reply the link is given up, so a caller has to connect again before the next
    // measurement.
    sim_.Arm(sim::Fault::Matching("Meas").NoReply());
    EXPECT_EQ(g_instrument.Measure(), 0);
    EXPECT_NE(LastErrorCode(), 0);
    EXPECT_EQ(g_instrument.IsConnected(), 0);
}

TEST_F(MeasureTest, ShapeOfTheData) {
    EXPECT_EQ(g_instrument.GetSpectralSetCount(), 2);
    EXPECT_STREQ(g_instrument.GetSpectralSetName(0), "SPIN");
    EXPECT_STREQ(g_instrument.GetSpectralSetName(1), "SPEX");
    EXPECT_STREQ(g_instrument.GetSpectralSetName(2), "");
    EXPECT_EQ(g_instrument.GetWavelengthCount(), 31);
    // 31 points from 400 to 700 give a step of 10. For index 300000000 the product would be
    // 3000000000, more than an int holds, so the range has to be checked before multiplying.
    EXPECT_EQ(g_instrument.GetWavelengthValue(0), 400);
    EXPECT_EQ(g_instrument.GetWavelengthValue(30), 700);
    // Outside the row, as the spectral getters: 0, never an overflowed product.
    for (int index : {-1, 31, 300000000, -300000000, INT_MAX, INT_MIN})
        EXPECT_EQ(g_instrument.GetWavelengthValue(index), 0) << index;
}

// From the end of one fetch to the next "Meas", by the simulator's clock.
TEST_F(MeasureTest, OnAUvModelInAUvModeTheLampRestsBetweenFlashes) {
    struct Case {
        const char* config;
        double leastGapMs;
        double mostGapMs;
    };
    // Without the rest, the gap is the exchanges in between, well short of the rest on
    // a loaded machine too.
    const Case cases[] = {{"M0.B2.T1.N0.S0.U1", 2480, 4000}, {"M0.B2.T1.N0.S0.U0", 0, 1500}};
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string saved = g_settingsPath;
    g_settingsPath = std::string(temp) + "test_measure_lamp.ini";
    g_modelProfile.modelCode = 497;
    for (const Case& c : cases) {
        WritePrivateProfileStringA("Options", "Config", c.config, g_settingsPath.c_str());
        ASSERT_EQ(g_instrument.Measure(), 1);
        ClearSent();
        ASSERT_EQ(g_instrument.Measure(), 1);
        ASSERT_EQ(g_instrument.Measure(), 1);
        auto log = sim_.Log().Entries();
        std::int64_t fetched = -1, next = -1;
        for (const auto& e : log) {
            if (e.Text() == "Meas Get SPEX" && fetched < 0) fetched = e.ms;
            if (e.Text() == "Meas" && fetched >= 0 && next < 0) next = e.ms;
        }
        ASSERT_GE(next, 0) << c.config;
        EXPECT_GE(static_cast<double>(next - fetched), c.leastGapMs) << c.config;
        EXPECT_LE(static_cast<double>(next - fetched), c.mostGapMs) << c.config;
    }
    DeleteFileA(g_settingsPath.c_str());
    g_settingsPath = saved;
}

TEST_F(MeasureTest, NoLampWaitOnAModelWithoutUv) {
    ASSERT_EQ(g_instrument.Measure(), 1);
    ULONGLONG start = GetTickCount64();
    ASSERT_EQ(g_instrument.Measure(), 1);
    // Short of the lamp's 2.5 s rest.
    EXPECT_LT(GetTickCount64() - start, 2000u);
}

}  // namespace
