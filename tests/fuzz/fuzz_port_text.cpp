// The port text of each link, as the settings file or a host gives it, and the
// device paths the USB search compares with it.
#include "base/text_util.h"
#include "fuzz_input.h"
#include "link/port_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // First line: the port text; second line: a device path.
    const std::vector<std::string> parts = fuzz::Lines(data, size, 2);
    const std::string& spec = parts[0];

    const BluetoothPortSpec bluetooth = ParseBluetoothSpec(spec);
    fuzz::Check(bluetooth.address < (std::uint64_t{1} << 48), "an address wider than 48 bits");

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
