/*
 * Builds one text line from a time and a group of named strings, and trims a block of older text
 * to whole lines. FormatServiceRecordLine puts the result of FormatUtcStamp first and then passes
 * each pair through FormatKeyValue. Nothing is kept between calls.
 */
#include "control/service_record_format.h"

#include <cstdio>

std::string FormatKeyValue(const std::string& key, const std::string& value) { return key + ":" + value; }

std::string FormatUtcStamp(std::time_t utc) {
    std::tm parts{};
#ifdef _WIN32
    // This call and the one in the other branch take the same two arguments in opposite order.
    gmtime_s(&parts, &utc);
#else
    gmtime_r(&utc, &parts);
#endif
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.0Z", &parts);
    return text;
}

std::string FormatServiceRecordLine(const ServiceRecordFields& f, std::time_t utc) {
    // The table points at the strings in f instead of copying them, and its order is the order of
    // the fields in the line.
    const std::pair<const char*, const std::string*> fields[] = {
        {"Model", &f.model},
        {"SerialNumber", &f.serialNumber},
        {"AssetType", &f.assetType},
        {"InstrumentName", &f.instrumentName},
        {"FirmwareVersion", &f.firmwareVersion},
        {"Aperture", &f.aperture},
        {"Bluetooth", &f.bluetooth},
        {"VadavedaStatus", &f.profilingStatus},
        {"VadavedaLastProfiled", &f.profilingCreated},
        {"VadavedaExpirationDate", &f.profilingExpiration},
    };
    std::string line = FormatUtcStamp(utc);
    line += ',';
    line += FormatKeyValue("Instrument", "Vo4d");
    for (const auto& field : fields) {
        line += ',';
        line += FormatKeyValue(field.first, *field.second);
    }
    line += "\r\n";
    return line;
}

std::string ServiceRecordKeptTail(const std::string& lastBytes) {
    std::size_t lf = lastBytes.find('\n');
    if (lf == std::string::npos) return std::string();
    // For "ab", line feed, "cd" the feed is at 2 and "cd" is kept; a first feed in the last byte
    // gives an empty string.
    return lastBytes.substr(lf + 1);
}
