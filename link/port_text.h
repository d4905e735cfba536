// How each link reads the port text that the instrument object hands it.
//
// No Windows header here: the native build tests this file.
#pragma once

#include <cstdint>
#include <string>

// The maker's USB vendor identifier and the instrument's product identifier.
constexpr unsigned kMakerUsbVendorId = 0x7A55;
constexpr unsigned kInstrumentUsbProductId = 0x0131;
// The vendor identifier as device paths write it, for the kernel-driver link.
constexpr const char* kMakerUsbVendorText = "7a55";

// The start of the instrument's Bluetooth device names ("Dize_4711"); the device
// search lists only names that begin with it.
constexpr const char* kInstrumentNamePrefix = "Dize";
// A connection method that holds the prefix anywhere ("COM5 Dize" too) goes over the
// serial and Bluetooth link; any other over USB.
bool MethodUsesBluetoothLink(const std::string& method);
// A connection method that holds the prefix and "_" names a paired instrument: item M
// of the configuration code is 1.
bool MethodNamesPairedInstrument(const std::string& method);

// The serial and Bluetooth link's three forms.
struct BluetoothPortSpec {
    enum Form { kSerial, kName, kAddress };
    Form form = kName;
    std::string firstWord;      // the device name, the COM port word, or the log name
    int portNumber = 0;         // serial form: the number after "COM", 0 when none
    bool portInRange = true;    // serial form: false when that number exceeds the int range
    std::uint64_t address = 0;  // address form: first pair most significant, 48 bits
};

// Serial when the first word begins with "COM" in capitals; else a single word is a
// device name, and two or more words are a name and an address after the first "(".
BluetoothPortSpec ParseBluetoothSpec(const std::string& spec);

// The WinUSB link's "%x:%x": false when no number reads. One number is the product
// identifier alone, with the maker's vendor identifier.
bool ParseUsbwSpec(const std::string& spec, unsigned& vendorId, unsigned& productId);

// "vid_%04x&pid_%04x".
std::string UsbwFilter(unsigned vendorId, unsigned productId);

// The kernel-driver link's fields: vendor and product as device paths write them
// (lower case) and an optional model (upper case).
struct UsbqPortSpec {
    std::string vendor;
    std::string product;
    std::string model;
    std::string Filter() const;  // "vid_%s&pid_%s"
};
UsbqPortSpec ParseUsbqSpec(const std::string& spec);

// True when filter occurs in the lower-cased path at a position after its first
// character; the search of both USB links keeps such paths.
bool UsbPathMatches(const std::string& lowerPath, const std::string& filter);
