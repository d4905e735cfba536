// The port text of each link, as the settings file or a host gives it, and the
// device paths the USB search compares with it.
#include <algorithm>
#include <string>

#include "base/text_util.h"
#include "fuzz_input.h"
#include "link/port_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // First line: the port text; second line: a device path.
    const std::vector<std::string> parts = fuzz::Lines(data, size, 2);
    const std::string& spec = parts[0];

    const BluetoothPortSpec bluetooth = ParseBluetoothSpec(spec);
    fuzz::Check(bluetooth.address < (std::uint64_t{1} << 48), "an address wider than 48 bits");
    if (bluetooth.form == BluetoothPortSpec::kSerial && bluetooth.portInRange) {
        // The port is the number its digits spell, never what a wrap left of them.
        std::string rest = bluetooth.firstWord.substr(3);
        const bool negative = !rest.empty() && rest[0] == '-';
        if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) rest.erase(0, 1);
        std::string digits = rest.substr(0, rest.find_first_not_of("0123456789"));
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        const std::string spelled = digits.empty() ? "0" : (negative ? "-" : "") + digits;
        fuzz::Check(std::to_string(bluetooth.portNumber) == spelled, "a port number other than its digits");
    }

    unsigned vendor = 0, product = 0;
    if (ParseUsbwSpec(spec, vendor, product)) {
        fuzz::Check(vendor <= 0xFFFF && product <= 0xFFFF, "a USB identifier wider than 16 bits");
        fuzz::Check(UsbwFilter(vendor, product).size() == 17, "a filter of the wrong form");
    }
    const UsbqPortSpec usbq = ParseUsbqSpec(spec);
    UsbPathMatches(ToLower(parts[1]), usbq.Filter());
    UsbPathMatches(ToLower(parts[1]), UsbwFilter(vendor, product));
    return 0;
}
