/*
 * Replaces the API tables of the two USB links and the Bluetooth link with functions that report
 * listed devices and injected errors, while the data still travels over real named pipes or a
 * loopback TCP socket. A scope's constructor saves its link's table, points a file-wide global at
 * itself and installs the fakes; the destructor puts the table back. The fakes' signatures leave
 * no room for a context, so they find their settings and counters through these globals, and a
 * link may call them only while its scope is alive.
 */
#include "link_fakes.h"

#include <cstring>

#include "link_servers.h"

namespace linktest {

namespace {

// Set by FakeSetupApi, which both USB scopes call, so the device list given last is the one in use
// for either link.
FakeUsbDevices* g_devices = nullptr;
WinUsbFakes* g_winusb = nullptr;
UsbqFakes* g_usbq = nullptr;
BluetoothFakes* g_bluetooth = nullptr;

// ---- SetupAPI: the set is a marker; element i is device i of the list ----

HDEVINFO WINAPI FakeGetClassDevsW(const GUID*, PCWSTR, HWND, DWORD) {
    // A link may search again right after closing. Waiting here lets the pipe servers put the
    // abandoned instances back to listening first, so the open that follows does not race them.
    PipeSimServer::WaitForClosedClients(5000);
    if (g_devices->classDevsError != 0) {
        SetLastError(g_devices->classDevsError);
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HDEVINFO>(g_devices);
}

BOOL WINAPI FakeEnumDeviceInfo(HDEVINFO, DWORD index, PSP_DEVINFO_DATA data) {
    if (index >= g_devices->paths.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    // DevInst carries the list index on to FakeEnumDeviceInterfaces.
    data->DevInst = index;
    return TRUE;
}

BOOL WINAPI FakeEnumDeviceInterfaces(HDEVINFO, PSP_DEVINFO_DATA device, const GUID*, DWORD index,
                                     PSP_DEVICE_INTERFACE_DATA data) {
    // Callers may enumerate in two ways. With a device, that device has a single interface: device
    // 2 gives path 2 at index 0 and ends at index 1. Without one, the index runs over the whole
    // list, so index 2 gives path 2.
    const DWORD which = device != nullptr ? device->DevInst : index;
    if ((device != nullptr && index != 0) || which >= g_devices->paths.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    // Reserved carries the list index to the detail call, so the caller must hand over this same
    // structure.
    data->Reserved = which;
    return TRUE;
}

BOOL WINAPI FakeGetDeviceInterfaceDetailW(HDEVINFO, PSP_DEVICE_INTERFACE_DATA data,
                                          PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size, PDWORD required,
                                          PSP_DEVINFO_DATA) {
    const std::wstring& path = g_devices->paths[data->Reserved];
    // The size in bytes: the part before DevicePath plus the path with its terminator, so a path
    // of 10 characters adds 22. A first call without a buffer gets this size and
    // ERROR_INSUFFICIENT_BUFFER, and the second call fills the buffer.
    const DWORD need = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                          (path.size() + 1) * sizeof(WCHAR));
    if (required != nullptr) *required = need;
    if (detail == nullptr || size < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL WINAPI FakeDestroyDeviceInfoList(HDEVINFO) { return TRUE; }

// ---- WinUSB: the interface handle is the device handle, a named pipe ----

HANDLE PipeOf(WINUSB_INTERFACE_HANDLE iface) { return static_cast<HANDLE>(iface); }

BOOL WINAPI FakeInitialize(HANDLE device, PWINUSB_INTERFACE_HANDLE iface) {
    if (g_winusb->initializeError != 0) {
        SetLastError(g_winusb->initializeError);
        return FALSE;
    }
    *iface = device;
    return TRUE;
}

BOOL WINAPI FakeFree(WINUSB_INTERFACE_HANDLE) {
    ++g_winusb->frees;
    return TRUE;
}

BOOL WINAPI FakeSetPipePolicy(WINUSB_INTERFACE_HANDLE, UCHAR pipe, ULONG type, ULONG length, PVOID value) {
    // Recorded before the error is applied, so refused requests show up as well. Only the first
    // byte of the value is kept: a ULONG of 1000 (0x3E8) is recorded as 0xE8.
    g_winusb->policies.push_back({pipe, type, length, *static_cast<UCHAR*>(value)});
    if (g_winusb->policyError != 0) {
        SetLastError(g_winusb->policyError);
        return FALSE;
    }
    return TRUE;
}

// A synchronous write on the overlapped pipe handle.
bool WriteWhole(HANDLE h, const void* data, DWORD size, DWORD& written) {
    OVERLAPPED ov;
    std::memset(&ov, 0, sizeof ov);
    // A separate event ties the wait to this write, since a read may be pending on the same
    // handle.
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    BOOL ok = WriteFile(h, data, size, nullptr, &ov);
    // Pending is a normal start for an overlapped write; the byte count comes from
    // GetOverlappedResult in either case.
    if (!ok && GetLastError() == ERROR_IO_PENDING) ok = TRUE;
    if (ok) ok = GetOverlappedResult(h, &ov, &written, TRUE);
    CloseHandle(ov.hEvent);
    return ok != FALSE;
}

BOOL WINAPI FakeWritePipe(WINUSB_INTERFACE_HANDLE iface, UCHAR, PUCHAR buffer, ULONG length, PULONG transferred,
                          LPOVERLAPPED) {
    DWORD written = 0;
    // A request for 64 bytes writes 63. A length of 0 stays 0, because subtracting from it would
    // wrap the unsigned value.
    const ULONG take = g_winusb->shortWrite && length > 0 ? length - 1 : length;
    const bool ok = WriteWhole(PipeOf(iface), buffer, take, written);
    *transferred = written;
    // A successful call sets no code: the thread's last one is left from before, as
    // the drain's aborted read leaves it.
    if (g_winusb->shortWrite) SetLastError(ERROR_OPERATION_ABORTED);
    return ok;
}

BOOL WINAPI FakeReadPipe(WINUSB_INTERFACE_HANDLE iface, UCHAR, PUCHAR buffer, ULONG length, PULONG,
                         LPOVERLAPPED ov) {
    if (g_winusb->readStartError != 0) {
        SetLastError(g_winusb->readStartError);
        return FALSE;
    }
    // With no data waiting this returns FALSE with ERROR_IO_PENDING. The caller then collects the
    // result through FakeGetOverlappedResult or ends the read through FakeAbortPipe.
    return ReadFile(PipeOf(iface), buffer, length, nullptr, ov);
}

BOOL WINAPI FakeAbortPipe(WINUSB_INTERFACE_HANDLE iface, UCHAR) {
    ++g_winusb->aborts;
    // CancelIo reaches only operations started by the calling thread, so the abort has to come
    // from the thread that began the read.
    return CancelIo(PipeOf(iface));
}

BOOL WINAPI FakeGetOverlappedResult(WINUSB_INTERFACE_HANDLE iface, LPOVERLAPPED ov, LPDWORD n, BOOL wait) {
    return GetOverlappedResult(PipeOf(iface), ov, n, wait);
}

}  // namespace

SetupApiCalls FakeSetupApi(FakeUsbDevices& devices) {
    g_devices = &devices;
    return SetupApiCalls{FakeGetClassDevsW, FakeEnumDeviceInfo, FakeEnumDeviceInterfaces,
                         FakeGetDeviceInterfaceDetailW, FakeDestroyDeviceInfoList};
}

WinUsbFakes::WinUsbFakes(FakeUsbDevices& devices) : saved_(UsbwApi()) {
    g_winusb = this;
    UsbwApi() = UsbwCalls{FakeSetupApi(devices), FakeInitialize,  FakeFree,          FakeSetPipePolicy,
                          FakeWritePipe,         FakeReadPipe,    FakeAbortPipe,     FakeGetOverlappedResult};
}

WinUsbFakes::~WinUsbFakes() {
    // The table goes back before the global is cleared, because the fakes use the global without
    // checking it.
    UsbwApi() = saved_;
    g_winusb = nullptr;
}

// The kernel driver's controls. Binding a handle also tells the pipe server which
// of its two connections this handle is: one byte, the pipe's address, sent through
// the handle before the link uses it.
BOOL WINAPI FakeDeviceIoControl(HANDLE h, DWORD code, LPVOID input, DWORD size, LPVOID, DWORD, LPDWORD returned,
                                LPOVERLAPPED) {
    UsbqFakes* fakes = g_usbq;
    {
        // Controls may be called from another thread. The lock covers only the list and is
        // released before the pipe write below.
        std::lock_guard<std::mutex> lock(fakes->mutex_);
        fakes->controls_.push_back({code, std::string(static_cast<const char*>(input), size)});
    }
    if (returned != nullptr) *returned = 0;
    DWORD error = 0;
    if (code == 0x80942024) {
        error = fakes->configError;
    } else if (code == 0x80942078 && size == 1) {
        const UCHAR pipe = *static_cast<UCHAR*>(input);
        // Pipe 0x82 takes the read error; any other address takes the write error.
        error = pipe == 0x82 ? fakes->bindReadError : fakes->bindWriteError;
        DWORD written = 0;
        // An injected error holds the byte back, so the server assigns no role to a connection
        // whose binding failed. A failed write becomes the error of the binding itself.
        if (error == 0 && !WriteWhole(h, &pipe, 1, written)) error = GetLastError();
    } else {
        error = ERROR_INVALID_FUNCTION;
    }
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

UsbqFakes::UsbqFakes(FakeUsbDevices& devices) : saved_(UsbqApi()) {
    g_usbq = this;
    UsbqApi() = UsbqCalls{FakeSetupApi(devices), FakeDeviceIoControl};
}

UsbqFakes::~UsbqFakes() {
    UsbqApi() = saved_;
    g_usbq = nullptr;
}

std::vector<UsbqFakes::Control> UsbqFakes::Controls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return controls_;
}

// ---- Bluetooth: the search walks the paired list; the socket is loopback TCP ----

namespace {

// The position of one device search. FakeFindFirstDevice allocates it and FakeFindDeviceClose
// deletes it, so each successful first call needs one close.
struct Search {
    std::size_t next = 0;
};

void Fill(BLUETOOTH_DEVICE_INFO* info, const BluetoothFakes::Device& device) {
    info->Address.ullLong = device.address;
    info->fAuthenticated = TRUE;
    // Longer names are cut to leave room for the terminator: with the SDK's limit of 248, a name
    // of 300 characters keeps 247.
    const std::size_t n = device.name.size() < BLUETOOTH_MAX_NAME_SIZE - 1 ? device.name.size()
                                                                           : BLUETOOTH_MAX_NAME_SIZE - 1;
    std::memcpy(info->szName, device.name.c_str(), n * sizeof(WCHAR));
    info->szName[n] = 0;
}

HBLUETOOTH_DEVICE_FIND WINAPI FakeFindFirstDevice(BLUETOOTH_DEVICE_SEARCH_PARAMS* params,
                                                  BLUETOOTH_DEVICE_INFO* info) {
    g_bluetooth->lastSearch = *params;
    ++g_bluetooth->searches;
    // An empty list creates no Search, so no close is due, although the attempt has been counted
    // in searches.
    if (g_bluetooth->paired.empty()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return nullptr;
    }
    Fill(info, g_bluetooth->paired[0]);
    Search* search = new Search;
    search->next = 1;
    return search;
}

BOOL WINAPI FakeFindNextDevice(HBLUETOOTH_DEVICE_FIND find, BLUETOOTH_DEVICE_INFO* info) {
    Search* search = static_cast<Search*>(find);
    if (search->next >= g_bluetooth->paired.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    Fill(info, g_bluetooth->paired[search->next++]);
    return TRUE;
}

BOOL WINAPI FakeFindDeviceClose(HBLUETOOTH_DEVICE_FIND find) {
    delete static_cast<Search*>(find);
    ++g_bluetooth->searchCloses;
    return TRUE;
}

SOCKET WSAAPI FakeSocket(int family, int type, int protocol) {
    g_bluetooth->socketFamily = family;
    g_bluetooth->socketType = type;
    g_bluetooth->socketProtocol = protocol;
    if (g_bluetooth->socketError != 0) {
        WSASetLastError(g_bluetooth->socketError);
        return INVALID_SOCKET;
    }
    // The family asked for is only recorded. A real TCP socket is returned, so the tests need no
    // Bluetooth radio.
    return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

int WSAAPI FakeConnect(SOCKET s, const sockaddr* address, int length) {
    g_bluetooth->connectThread = GetCurrentThreadId();
    g_bluetooth->lastAddressLength = length;
    // A full SOCKADDR_BTH is copied whatever the length says, so the caller must pass one; the
    // length is kept separately for the test to check.
    std::memcpy(&g_bluetooth->lastAddress, address, sizeof(SOCKADDR_BTH));
    // The wait comes before the injected error, so a test can hold a connect open and still have
    // it fail afterwards. An event that stays unset ends in WSAETIMEDOUT after 5 seconds.
    if (g_bluetooth->connectWaitsFor != nullptr &&
        WaitForSingleObject(g_bluetooth->connectWaitsFor, 5000) != WAIT_OBJECT_0) {
        WSASetLastError(WSAETIMEDOUT);
        return SOCKET_ERROR;
    }
    if (g_bluetooth->connectError != 0) {
        WSASetLastError(g_bluetooth->connectError);
        return SOCKET_ERROR;
    }
    sockaddr_in loopback;
    std::memset(&loopback, 0, sizeof loopback);
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(g_bluetooth->tcpPort);
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(s, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback);
}

HANDLE WINAPI FakeCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD flags, LPDWORD id) {
    if (g_bluetooth->threadStartFails) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Otherwise a real thread is started, and connectThread then shows whether the connect ran on
    // it.
    return CreateThread(security, stack, start, parameter, flags, id);
}

}  // namespace

BluetoothFakes::BluetoothFakes() : saved_(BluetoothApi()) {
    g_bluetooth = this;
    BluetoothApi() = BluetoothCalls{FakeFindFirstDevice, FakeFindNextDevice, FakeFindDeviceClose,
                                    FakeSocket,          FakeConnect,        FakeCreateThread};
}

BluetoothFakes::~BluetoothFakes() {
    BluetoothApi() = saved_;
    g_bluetooth = nullptr;
}

WinsockScope::WinsockScope() {
    WSADATA data;
    // Winsock counts its startups, so scopes may overlap as long as each success is matched by one
    // WSACleanup.
    WSAStartup(MAKEWORD(2, 2), &data);
}

WinsockScope::~WinsockScope() { WSACleanup(); }

}  // namespace linktest
