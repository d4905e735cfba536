// The code tables of error texts: the USB kernel driver's messages and the texts of
// the Bluetooth connect's socket results.
//
// No Windows header here: the native build tests this file.
#include <cstddef>

#include "base/error_codes.h"

namespace {

// One row of a lookup table. The text points to a constant string that lives as long as the
// program, so nobody frees it.
struct CodeText {
    // Unsigned because values such as 0xE0001000 do not fit an int, and the braces of a row reject
    // a narrowing conversion.
    unsigned code;
    const char* text;
};

// Find matches exact codes, so row order does not matter, and a code without a row, such as
// 0xE0001011, yields null rather than a neighbour's text.
constexpr CodeText kUsbqMessages[] = {
    {static_cast<unsigned>(err::kInvalidBcp), errtext::kUsbqInvalidBcp},
    {0xE1000002u, "USB Host Controller Error"},
    {0xE1000003u, "USB Bus Driver Error"},
    {0xE0001000u, "USB operation failed"},
    {0xE0001001u, "Invalid USB driver input buffer"},
    {0xE0001002u, "Invalid USB driver ourput buffer"},
    {0xE0001003u, "USB Driver out of memory"},
    {0xE0001004u, "USB read or write requests are pending"},
    {0xE0001005u, "USB device is already configuresd"},
    {0xE0001006u, "USB device is not configured"},
    {0xE0001007u, "There are open USB pipes"},
    {0xE0001008u, "USB pipe is already bound"},
    {0xE0001009u, "USB handle is not boud to a pipe"},
    {0xE000100Au, "USB device is not present"},
    {0xE000100Bu, "USB control code is not supported"},
    {0xE000100Cu, "USB operation has timed out"},
    {0xE000100Du, "Invalid USB recipient"},
    {0xE000100Eu, "Invalid USB request"},
    {0xE000100Fu, "Invalid USB IOCTL code"},
    {0xE0001010u, "Invalid USB pipe direction"},
    {0xE0001012u, "USB driver is out of memory"},
    {0xE0001013u, "USB pipe not found"},
    {0xE0001015u, "USB driver is out of resources"},
    {0xE0001016u, "USB interface not found"},
    {0xE0001017u, "Invalid USB device state"},
    {0xE0001018u, "Invalid USB IOCTL parameter"},
    {0xE000101Au, "Invalid USB power state"},
    {0xE000101Bu, "USB device has powered down"},
    {0xE000101Du, "USB set configuration failed"},
    {0xE000101Fu, "USB operation not allowed for this process"},
    {0xE0001020u, "USB device has been aquired by a different process"},
    {0xE0001021u, "USB device has been opened by a different process"},
};

// The int constants need no cast in these braces because they are compile-time values that are not
// negative. A negative one would fail to compile without a cast.
constexpr CodeText kConnectResults[] = {
    {err::kWsaEfault, "Invalid Bluetooth structure"},
    {err::kWsaEinval, "Bluetooth device state is invalid"},
    {err::kWsaEalready, "Connect call is already in progress"},
    {err::kWsaEafnosupport, "Invalid socket family"},
    {err::kWsaEaddrinuse, "Bluetooth address is already in use"},
    {err::kWsaEaddrnotavail, "Invalid Bluetooth address"},
    {err::kWsaEnetdown, "Network subsystem has failed"},
    {err::kWsaEnetunreach, "Network cannot be reached"},
    {err::kWsaEnobufs, "Inadequate buffer space"},
    {err::kWsaEisconn, "Bluetooth device already connected"},
    {err::kWsaEtimedout, "Connection Timeout"},
    {err::kWsaEconnrefused, "Connection rejected"},
    {err::kWsaEhostunreach, "Unreachable Host"},
    {err::kWsaNotinitialised, "WSAStartup call missing"},
};

// Taking the array by reference lets the compiler deduce N, so a table can gain rows without a
// count to update.
template <std::size_t N>
const char* Find(const CodeText (&table)[N], int code) {
    // Searches from the top, so of two rows with the same code the first would win.
    for (const CodeText& row : table) {
        // USB codes arrive as negative ints. The cast brings back the unsigned value: -520093694
        // becomes 0xE1000002 and matches its row.
        if (row.code == static_cast<unsigned>(code)) return row.text;
    }
    return nullptr;
}

}  // namespace

namespace errtext {

// Passes Find's null on, so a caller must test the result before using it as a text.
const char* UsbqDriverMessage(int code) { return Find(kUsbqMessages, code); }

// Unlike UsbqDriverMessage this never returns null. A result of 0 also has no row and gives the
// unknown-error text, so call it only after a failure.
const char* ConnectResultText(int result) {
    const char* text = Find(kConnectResults, result);
    return text != nullptr ? text : kUnknownBluetoothError;
}

}  // namespace errtext
