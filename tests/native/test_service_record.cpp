/*
 * Pins the text of the service record: the line built from a set of fields and a time, its
 * "key:value" pieces, and the part of an older record that survives a cut. The expected strings
 * are compared whole, so a change in order, key or line end shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "control/service_record_format.h"

namespace {

ServiceRecordFields SampleFields() {
    ServiceRecordFields f;
    f.model = "Zu47VE+ZUZ_B";
    f.serialNumber = "1234567";
    f.assetType = "B";
    // The comma goes into the line as it is, without quotes or an escape.
    f.instrumentName = "Lab, bench 2";
    f.firmwareVersion = "2.10.345";
    f.aperture = "Medium";
    f.bluetooth = "Yes";
    f.profilingStatus = "OK";
    f.profilingCreated = "2024-01-15T00:00:00.0Z";
    f.profilingExpiration = "2030-12-31T00:00:00.0Z";
    return f;
}

}  // namespace

TEST(ServiceRecord, LineHasTheStampAndElevenFieldsUnchanged) {
    // 2026-12-26 02:30:05 UTC.
    const std::time_t when = 1798252205;
    EXPECT_EQ(FormatServiceRecordLine(SampleFields(), when),
              "2026-12-26T02:30:05.0Z,Instrument:Vo4d,Model:Zu47VE+ZUZ_B,SerialNumber:1234567,AssetType:B,"
              "InstrumentName:Lab, bench 2,FirmwareVersion:2.10.345,Aperture:Medium,Bluetooth:Yes,"
              "VadavedaStatus:OK,VadavedaLastProfiled:2024-01-15T00:00:00.0Z,"
              "VadavedaExpirationDate:2030-12-31T00:00:00.0Z\r\n");
}

TEST(ServiceRecord, KeyValueJoinsWithAColon) {
    EXPECT_EQ(FormatKeyValue("Aperture", "Small:x"), "Aperture:Small:x");
    // An empty value keeps its key and colon, so the number of fields in a line does not change.
    EXPECT_EQ(FormatKeyValue("Bluetooth", ""), "Bluetooth:");
}

TEST(ServiceRecord, CutKeepsHalfTheLimit) {
    EXPECT_EQ(kServiceRecordLimit, 256000);
    EXPECT_EQ(kServiceRecordKeep, 128000);
}

TEST(ServiceRecord, KeptTailStartsAfterTheFirstLineFeed) {
    struct Case {
        const char* last;
        const char* kept;
    };
    const Case cases[] = {
        {"tail of a line\r\nwhole line\r\n", "whole line\r\n"},
        {"\nwhole\r\n", "whole\r\n"},
        {"only the newest line\r\n", ""},
        {"no line feed at all", ""},
        {"", ""},
    };
    // A cut can land in the middle of a line, so the text up to and including the first line feed
    // is dropped. If that line feed is also the last character, or there is none, nothing is kept.
    for (const Case& c : cases) EXPECT_EQ(ServiceRecordKeptTail(c.last), c.kept) << c.last;
}
