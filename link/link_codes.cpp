#include "link/link_codes.h"

#include <cstddef>

namespace {

struct CodeText {
    unsigned code;
    const char* text;
};

constexpr CodeText kUsbqMessages[] = {
    {20487u, "Receive: Invalid BCP"},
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

constexpr CodeText kConnectResults[] = {
    {10014u, "Invalid Bluetooth structure"},
    {10022u, "Bluetooth device state is invalid"},
    {10037u, "Connect call is already in progress"},
    {10047u, "Invalid socket family"},
    {10048u, "Bluetooth address is already in use"},
    {10049u, "Invalid Bluetooth address"},
    {10050u, "Network subsystem has failed"},
    {10051u, "Network cannot be reached"},
    {10055u, "Inadequate buffer space"},
    {10056u, "Bluetooth device already connected"},
    {10060u, "Connection Timeout"},
    {10061u, "Connection rejected"},
    {10065u, "Unreachable Host"},
    {10093u, "WSAStartup call missing"},
};

template <std::size_t N>
const char* Find(const CodeText (&table)[N], int code) {
    for (const CodeText& row : table) {
        if (row.code == static_cast<unsigned>(code)) return row.text;
    }
    return nullptr;
}

}  // namespace

int MapUsbqCode(int code) {
    const unsigned u = static_cast<unsigned>(code);
    if (code == 2) return -4;
    if (u >= 0xE0000001u && u <= 0xE0000013u) return static_cast<int>(0xE1000002u);
    if (u == 0xE0001008u) return static_cast<int>(0xE0001021u);
    return code;
}

const char* UsbqDriverMessage(int code) { return Find(kUsbqMessages, code); }

const char* ConnectResultText(int result) {
    const char* text = Find(kConnectResults, result);
    return text != nullptr ? text : "Unknown Bluetooth Error";
}
