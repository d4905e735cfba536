#include "link/port_text.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <vector>

#include "base/decimal_number.h"
#include "base/text_util.h"

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Up to six "%x" numbers separated by ':' as sscanf reads them; missing ones stay 0.
std::uint64_t ReadAddress(const char* text) {
    unsigned pairs[6] = {0, 0, 0, 0, 0, 0};
    std::sscanf(text, "%x:%x:%x:%x:%x:%x", &pairs[0], &pairs[1], &pairs[2], &pairs[3], &pairs[4], &pairs[5]);
    std::uint64_t address = 0;
    // "00:1A:7D:DA:71:13" gives 0x001A7DDA7113, and "1A:7D" gives 0x1A7D00000000. The mask keeps
    // an oversized number from spilling into the pairs before it.
    for (unsigned pair : pairs) address = (address << 8) | (pair & 0xFF);
    return address;
}

}  // namespace

BluetoothPortSpec ParseBluetoothSpec(const std::string& spec) {
    BluetoothPortSpec out;
    const std::vector<std::string> words = Words(spec);
    if (!words.empty()) out.firstWord = words[0];
    if (out.firstWord.compare(0, 3, "COM") == 0) {
        out.form = BluetoothPortSpec::kSerial;
        // Read whole: digits that wrapped around would name another port.
        size_t pos = 3;
        std::int64_t number = 0;
        if (ScanInteger(out.firstWord, pos, 10, number)) {
            out.portInRange = number >= INT_MIN && number <= INT_MAX;
            if (out.portInRange) out.portNumber = static_cast<int>(number);
        }
        return out;
    }
    if (words.size() < 2) {
        out.form = BluetoothPortSpec::kName;
        return out;
    }
    out.form = BluetoothPortSpec::kAddress;
    const std::size_t paren = spec.find('(');
    if (paren != std::string::npos) out.address = ReadAddress(spec.c_str() + paren + 1);
    return out;
}

bool ParseUsbwSpec(const std::string& spec, unsigned& vendorId, unsigned& productId) {
    unsigned first = 0, second = 0;
    const int read = std::sscanf(spec.c_str(), "%x:%x", &first, &second);
    // sscanf returns 0 or EOF (-1) when no number reads, and the caller's two values then stay
    // untouched. A lone "131" gives vendor 0x7A55 and product 0x0131.
    if (read < 1) return false;
    if (read == 1) {
        vendorId = kMakerUsbVendorId;
        productId = first & 0xFFFF;
    } else {
        vendorId = first & 0xFFFF;
        productId = second & 0xFFFF;
    }
    return true;
}

std::string UsbwFilter(unsigned vendorId, unsigned productId) {
    char text[32];
    // The padding matters: product 0x131 must be written "0131" to match a path with four-digit
    // identifiers.
    std::snprintf(text, sizeof text, "vid_%04x&pid_%04x", vendorId & 0xFFFF, productId & 0xFFFF);
    return text;
}

std::string UsbqPortSpec::Filter() const { return "vid_" + vendor + "&pid_" + product; }

UsbqPortSpec ParseUsbqSpec(const std::string& spec) {
    // Fields as strtok with ":" gives them: runs of colons, leading ones included,
    // separate like one.
    std::vector<std::string> fields;
    const std::string lower = ToLower(spec);
    std::size_t i = 0;
    while (i < lower.size()) {
        while (i < lower.size() && lower[i] == ':') ++i;
        const std::size_t start = i;
        while (i < lower.size() && lower[i] != ':') ++i;
        if (i > start) fields.push_back(lower.substr(start, i - start));
    }
    UsbqPortSpec out;
    // "7A55:0131:ab" gives vendor "7a55", product "0131" and model "AB"; fields after the third
    // are ignored. Empty text leaves the product empty, so the filter ends in "pid_" and fits
    // every product of the maker's vendor identifier.
    if (fields.size() >= 2) {
        out.vendor = fields[0];
        out.product = fields[1];
        if (fields.size() >= 3) out.model = ToUpper(fields[2]);
    } else {
        out.vendor = kMakerUsbVendorText;
        if (!fields.empty()) out.product = fields[0];
    }
    return out;
}

bool MethodUsesBluetoothLink(const std::string& method) {
    return Contains(method, kInstrumentNamePrefix);
}

bool MethodNamesPairedInstrument(const std::string& method) {
    return Contains(method, std::string(kInstrumentNamePrefix) + "_");
}

bool UsbPathMatches(const std::string& lowerPath, const std::string& filter) {
    const std::size_t at = lowerPath.find(filter);
    return at != std::string::npos && at > 0;
}
