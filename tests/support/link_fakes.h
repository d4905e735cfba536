// Fakes for the system calls of the links that need hardware. Each scope swaps its
// link's table for fakes and puts the real entries back when it ends; one scope of a
// kind at a time. Everything past the open stays real: the USB fakes hand the
// link's own named-pipe handle to ReadFile/WriteFile, and the Bluetooth fakes hand
// out a loopback TCP socket that send/recv/select use as they are.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <ws2bth.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "link/bluetooth_api.h"
#include "link/usb_api.h"

namespace linktest {

// The present USB devices that the SetupAPI fakes report, in order.
struct FakeUsbDevices {
    std::vector<std::wstring> paths;
    DWORD classDevsError = 0;  // not 0: the device-information set cannot be had
};

// SetupAPI fakes over a device list, for either USB link's table.
SetupApiCalls FakeSetupApi(FakeUsbDevices& devices);

class WinUsbFakes {
public:
    explicit WinUsbFakes(FakeUsbDevices& devices);
    ~WinUsbFakes();

    // Knobs, set before the call they act on.
    DWORD initializeError = 0;
    DWORD policyError = 0;
    DWORD readStartError = 0;  // ReadPipe fails at once with this
    bool shortWrite = false;   // WritePipe takes one byte less and succeeds; a stale code stays behind

    // What the link asked.
    struct Policy {
        UCHAR pipe;
        ULONG type, length;
        UCHAR value;
    };
    std::vector<Policy> policies;
    int frees = 0;
    int aborts = 0;

private:
    UsbwCalls saved_;
};

class UsbqFakes {
public:
    explicit UsbqFakes(FakeUsbDevices& devices);
    ~UsbqFakes();

    DWORD configError = 0;      // the set-configuration control fails with this
    DWORD bindReadError = 0;    // binding pipe 0x82 fails with this
    DWORD bindWriteError = 0;   // binding pipe 0x01 fails with this

    struct Control {
        DWORD code;
        std::string input;
    };
    std::vector<Control> Controls();

private:
    friend BOOL WINAPI FakeDeviceIoControl(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    UsbqCalls saved_;
    std::mutex mutex_;
    std::vector<Control> controls_;
};

class BluetoothFakes {
public:
    struct Device {
        std::wstring name;
        std::uint64_t address;
    };
    BluetoothFakes();
    ~BluetoothFakes();

    std::vector<Device> paired;     // what the search reports, in order
    unsigned short tcpPort = 0;     // where a connect really goes
    int socketError = 0;            // not 0: socket() fails with it
    int connectError = 0;           // not 0: connect fails with it
    bool threadStartFails = false;  // the connect worker cannot be started
    HANDLE connectWaitsFor = nullptr;  // connect first waits (up to 5 s) for this event

    // What the link asked.
    BLUETOOTH_DEVICE_SEARCH_PARAMS lastSearch{};
    int searches = 0, searchCloses = 0;
    int socketFamily = 0, socketType = 0, socketProtocol = 0;
    SOCKADDR_BTH lastAddress{};
    int lastAddressLength = 0;
    DWORD connectThread = 0;  // the thread that called connect

private:
    BluetoothCalls saved_;
};

// Winsock for the test process (the DLL's start-up does it in the product).
class WinsockScope {
public:
    WinsockScope();
    ~WinsockScope();
};

}  // namespace linktest
