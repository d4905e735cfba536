/*
 * Sets the whiteness target of a simulated instrument by command, reads it back, and checks that
 * refused values leave it alone. The steps share one instrument, so each read shows what the
 * commands before it left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/core/instrument.h"

TEST(SimUvTarget, ReadSetAndStore) {
    sim::Instrument instrument;
    EXPECT_EQ(instrument.Respond("CalUV Get UVInc Whiteness"), "CalUV 0x0 95.00");
    EXPECT_EQ(instrument.Respond("CalUV Set UVinc Whiteness 10.000000"), "CalUV 0x0");
    EXPECT_EQ(instrument.Respond("CalUV Get UVInc Whiteness"), "CalUV 0x0 10.00");
    // Outside 10 to 500, or no number at all: refused, the target stays.
    for (const char* bad : {"9.99", "500.01", "abc", "nan", ""})
        EXPECT_NE(instrument.Respond(std::string("CalUV Set UVinc Whiteness ") + bad), "CalUV 0x0") << bad;
    EXPECT_EQ(instrument.Respond("CalUV Get UVInc Whiteness"), "CalUV 0x0 10.00");
    EXPECT_EQ(instrument.Respond("CalUV Store"), "CalUV 0x0");
    // The store count has no command here that reads it, so it is taken from the state.
    instrument.Modify([](sim::InstrumentState& s) { EXPECT_EQ(s.uvTarget.stores, 1); });
}
