// The service record's text: one line per identification, and the arithmetic of
// the cut that keeps the file small. Portable: the Windows side does the file and
// registry work (control/identity.cpp).
#pragma once

#include <ctime>
#include <string>

struct ServiceRecordFields {
    std::string model;
    std::string serialNumber;
    std::string assetType;
    std::string instrumentName;
    std::string firmwareVersion;
    std::string aperture;
    std::string bluetooth;
    std::string profilingStatus;
    std::string profilingCreated;
    std::string profilingExpiration;
};

constexpr long kServiceRecordLimit = 256000;
constexpr long kServiceRecordKeep = kServiceRecordLimit / 2;

// "%s:%s".
std::string FormatKeyValue(const std::string& key, const std::string& value);

// "%Y-%m-%dT%H:%M:%S.0Z" of `utc` in UTC.
std::string FormatUtcStamp(std::time_t utc);

// The time stamp, then ",key:value" for each field, values unchanged, then CR LF.
std::string FormatServiceRecordLine(const ServiceRecordFields& fields, std::time_t utc);

// What a cut keeps of the file's last kServiceRecordKeep bytes: everything after
// their first line feed, so the file starts at a whole line. With no line feed the
// bytes are all part of one line longer than the cut, and nothing is kept.
std::string ServiceRecordKeptTail(const std::string& lastBytes);
