/*
 * Checks the fixed tables that turn driver and connection codes into texts, and the parsers that
 * turn a port's description into what is needed to find the device. A driver code first passes
 * through MapUsbqCode, and the result is what the message table is asked for. A USB port text
 * becomes a vendor and product, then a filter string, which is finally searched for in a device
 * path. Bluetooth texts are sorted into a serial port, a name or an address.
 */
#include "base/error_codes.h"
#include "link/link_codes.h"
#include "link/port_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The rows test both ends of a range and its neighbours: 0xE0000001 and 0xE0000013 share one
// result, while 0xE0000000 and 0xE0000014 pass unchanged. The codes are unsigned here because they
// exceed a signed int, hence the casts.
TEST(UsbqCodes, Mapping) {
    const struct {
        unsigned in, out;
    } cases[] = {
        {2u, 0xFFFFFFFCu},          {0xE0000001u, 0xE1000002u}, {0xE0000013u, 0xE1000002u},
        {0xE0000014u, 0xE0000014u}, {0xE0000000u, 0xE0000000u}, {0xE0001008u, 0xE0001021u},
        {0xE0001005u, 0xE0001005u}, {5u, 5u},                   {0u, 0u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<unsigned>(MapUsbqCode(static_cast<int>(c.in))), c.out) << std::hex << c.in;
    }
}

TEST(UsbqCodes, MessageTable) {
    EXPECT_STREQ(errtext::UsbqDriverMessage(20487), "Receive: Invalid BCP");
    EXPECT_STREQ(errtext::UsbqDriverMessage(static_cast<int>(0xE1000002u)), "USB Host Controller Error");
    EXPECT_STREQ(errtext::UsbqDriverMessage(static_cast<int>(0xE0001002u)), "Invalid USB driver ourput buffer");
    EXPECT_STREQ(errtext::UsbqDriverMessage(MapUsbqCode(static_cast<int>(0xE0001008u))),
                 "USB device has been opened by a different process");
    EXPECT_STREQ(errtext::UsbqDriverMessage(static_cast<int>(0xE0001021u)),
                 "USB device has been opened by a different process");
    EXPECT_EQ(errtext::UsbqDriverMessage(static_cast<int>(0xE0001011u)), nullptr);
    // -4 is 0xFFFFFFFC, the value MapUsbqCode gives for 2. It has no text, so callers must be
    // ready for null even after mapping.
    EXPECT_EQ(errtext::UsbqDriverMessage(-4), nullptr);
}

TEST(ConnectResults, Texts) {
    EXPECT_STREQ(errtext::ConnectResultText(10014), "Invalid Bluetooth structure");
    EXPECT_STREQ(errtext::ConnectResultText(10060), "Connection Timeout");
    EXPECT_STREQ(errtext::ConnectResultText(10093), "WSAStartup call missing");
    // Unlike the driver table, this one answers unknown codes with a general text and not with
    // null.
    EXPECT_STREQ(errtext::ConnectResultText(10043), "Unknown Bluetooth Error");
    EXPECT_STREQ(errtext::ConnectResultText(-1), "Unknown Bluetooth Error");
}

struct BluetoothSpecCase {
    std::string spec;
    BluetoothPortSpec::Form form;
    std::string firstWord;
    int port;
    unsigned long long address;
};

TEST(PortSpec, BluetoothForms) {
    using F = BluetoothPortSpec;
    // "COM" in capitals is tested first, so a serial text may contain blanks. Otherwise a blank
    // selects the address form, even without an address, which then stays 0. Address bytes fill
    // from the top: "01:02" gives 0x010200000000.
    const BluetoothSpecCase cases[] = {
        {"COM3", F::kSerial, "COM3", 3, 0},
        {"COM12 Dize 9600", F::kSerial, "COM12", 12, 0},
        {"COM", F::kSerial, "COM", 0, 0},
        {"com3", F::kName, "com3", 0, 0},
        {"Dize-4711", F::kName, "Dize-4711", 0, 0},
        {"Dize-4711 (00:1A:7d:DA:71:13)", F::kAddress, "Dize-4711", 0, 0x001A7DDA7113ull},
        {"My Dize", F::kAddress, "My", 0, 0},
        {"Dize x(01:02)", F::kAddress, "Dize", 0, 0x010200000000ull},
        {"", F::kName, "", 0, 0},
    };
    for (const BluetoothSpecCase& c : cases) {
        const BluetoothPortSpec s = ParseBluetoothSpec(c.spec);
        EXPECT_EQ(s.form, c.form) << c.spec;
        EXPECT_EQ(s.firstWord, c.firstWord) << c.spec;
        EXPECT_EQ(s.portNumber, c.port) << c.spec;
        EXPECT_EQ(s.address, c.address) << c.spec;
    }
}

// The number after "COM" read whole, in both builds: digits beyond the int range name
// no port rather than the port of their low bits.
TEST(PortSpec, SerialPortNumberIsReadWhole) {
    // 4294967303 is 2^32 + 7 and -4294967289 is 7 - 2^32, so keeping only the low 32 bits would
    // turn both into port 7.
    const struct {
        const char* spec;
        int port;
        bool inRange;
    } cases[] = {
        {"COM7", 7, true},
        {"COM007x", 7, true},
        {"COM-1", -1, true},
        {"COMx", 0, true},
        {"COM2147483647", 2147483647, true},
        {"COM-2147483648", -2147483647 - 1, true},
        {"COM2147483648 Dize", 0, false},
        {"COM-2147483649", 0, false},
        {"COM4294967303 Dize", 0, false},
        {"COM-4294967289", 0, false},
        {"COM99999999999999999999999", 0, false},
    };
    for (const auto& c : cases) {
        const BluetoothPortSpec s = ParseBluetoothSpec(c.spec);
        EXPECT_EQ(s.form, BluetoothPortSpec::kSerial) << c.spec;
        EXPECT_EQ(s.portNumber, c.port) << c.spec;
        // Tells the two zeros apart: "COMx" has no digits and is in range, an overflowing number
        // is not.
        EXPECT_EQ(s.portInRange, c.inRange) << c.spec;
    }
}

TEST(PortSpec, WinUsb) {
    unsigned vid = 0, pid = 0;
    ASSERT_TRUE(ParseUsbwSpec("7A55:0131:MODEL", vid, pid));
    EXPECT_EQ(UsbwFilter(vid, pid), "vid_7a55&pid_0131");
    ASSERT_TRUE(ParseUsbwSpec("1b", vid, pid));
    EXPECT_EQ(vid, kMakerUsbVendorId);
    // A single field is the product, read as hex, and the vendor falls back to the default. The
    // filter pads both to four lower-case digits.
    EXPECT_EQ(UsbwFilter(vid, pid), "vid_7a55&pid_001b");
    EXPECT_FALSE(ParseUsbwSpec("", vid, pid));
    EXPECT_FALSE(ParseUsbwSpec("zz:12", vid, pid));
}

TEST(PortSpec, KernelUsb) {
    const struct {
        std::string spec, vendor, product, model;
    } cases[] = {
        {"7A55:0131:Model-x", "7a55", "0131", "MODEL-X"},
        {"7a55:0131", "7a55", "0131", ""},
        {"7a55::0131", "7a55", "0131", ""},
        {"0131", kMakerUsbVendorText, "0131", ""},
        {"", kMakerUsbVendorText, "", ""},
    };
    for (const auto& c : cases) {
        // This parser keeps the fields as text: nothing is padded, vendor and product become lower
        // case and the model upper case. Adjacent colons separate once, so "7a55::0131" still
        // finds its product.
        const UsbqPortSpec s = ParseUsbqSpec(c.spec);
        EXPECT_EQ(s.vendor, c.vendor) << c.spec;
        EXPECT_EQ(s.product, c.product) << c.spec;
        EXPECT_EQ(s.model, c.model) << c.spec;
    }
    // An empty text is accepted here, unlike in ParseUsbwSpec, and leaves the product part of the
    // filter open.
    EXPECT_EQ(ParseUsbqSpec("").Filter(), "vid_7a55&pid_");
}

TEST(PortSpec, PathMatchesOnlyAfterTheFirstCharacter) {
    EXPECT_TRUE(UsbPathMatches("\\\\?\\usb#vid_7a55&pid_0131#1", "vid_7a55&pid_0131"));
    // A match at position 0 does not count; the filter must be found further inside the path.
    EXPECT_FALSE(UsbPathMatches("vid_7a55&pid_0131#1", "vid_7a55&pid_0131"));
    EXPECT_FALSE(UsbPathMatches("\\\\?\\usb#vid_7a55&pid_0132#1", "vid_7a55&pid_0131"));
}

}  // namespace
