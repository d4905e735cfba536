/*
 * Talks to the first matching device through WinUSB, using one device handle and one overlapped
 * record for reads. OpenPort opens and initialises the device, publishes the handles under the
 * class lock and leaves the undoing of later failures to ClosePort. Send first drains leftover
 * input through Receive, then writes. Receive waits for its read and for the cancel event
 * together, so CancelWaits can end a read that holds the lock while ClosePort is still waiting for
 * it.
 */
#include "link/usbw.h"

#include <cstring>
#include <vector>

#include "base/critical_section.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "base/module_state.h"
#include "link/port_text.h"
#include "link/system_text.h"
#include "link/transaction.h"
#include "link/usb_api.h"
#include "link/usb_search.h"

UsbwCalls& UsbwApi() {
    static UsbwCalls calls = {RealSetupApi(),     WinUsb_Initialize, WinUsb_Free,
                              WinUsb_SetPipePolicy, WinUsb_WritePipe,  WinUsb_ReadPipe,
                              WinUsb_AbortPipe,   WinUsb_GetOverlappedResult};
    return calls;
}

namespace {

constexpr UCHAR kOutPipe = 0x01;
constexpr UCHAR kInPipe = 0x82;
constexpr ULONG kReadSize = 1000000;
// Recorded when a WinUSB call fails without leaving a system code.
constexpr int kNoSystemCode = ERROR_GEN_FAILURE;

CriticalSection& ClassLock() {
    static CriticalSection lock;
    return lock;
}

}  // namespace

USBW::USBW() {
    // Constructs the lock before this object is complete, so it outlives a static USBW whose
    // destructor calls ClosePort.
    ClassLock();
    std::memset(&overlapped_, 0, sizeof overlapped_);
    overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

USBW::~USBW() {
    if (open_) ClosePort();
    if (overlapped_.hEvent != nullptr) CloseHandle(overlapped_.hEvent);
}

int USBW::IsConnected() { return open_; }

void USBW::SetPacketMode(int on) { packetMode_ = on; }

// The code is stored unmapped, and a null text becomes an empty one.
void USBW::SetError(int code, const char* text) { StoreError(code, text != nullptr ? text : ""); }

int USBW::OpenPort(const char* spec) {
    unsigned vendor = 0, product = 0;
    // A port text that cannot be parsed fails before ClosePort, so a link that is already open
    // stays open.
    if (!ParseUsbwSpec(spec != nullptr ? spec : "", vendor, product)) {
        SetError(err::kUsbDeviceNotFound, errtext::kUsbwNotFound);
        return 0;
    }
    ClosePort();
    AllowWaits();
    SetLastCommandText("USBW.OpenPort");
    SetTimeoutMs(5000);
    ClearLastReplyText();
    const Stopwatch opening;

    const UsbwCalls& api = UsbwApi();
    std::vector<std::wstring> paths;
    FindUsbDevicePaths(api.setup, UsbwFilter(vendor, product), paths);
    if (paths.empty()) {
        SetError(err::kUsbDeviceNotFound, errtext::kUsbwNotFound);
        return 0;
    }
    // Only the first path is tried, with no fallback to the others. WinUSB requires the handle to
    // be opened with FILE_FLAG_OVERLAPPED.
    HANDLE device = CreateFileW(paths[0].c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        SetError(err::kUsbDeviceNotFound, errtext::kUsbwNotFound);
        return 0;
    }
    WINUSB_INTERFACE_HANDLE iface = nullptr;
    if (!api.Initialize(device, &iface)) {
        SetError(NonZeroCode(GetLastError(), kNoSystemCode), errtext::kUsbwInitialize);
        CloseHandle(device);
        return 0;
    }
    {
        CriticalSectionLock lock(ClassLock());
        // From here the object owns both handles, so a failure below is undone by ClosePort
        // instead of by closing them one by one.
        device_ = device;
        interface_ = iface;
        open_ = 1;
    }
    UCHAR on = TRUE;
    // Makes WinUSB end a write that exactly fills its last packet with a zero-length one. With
    // 512-byte packets, 1024 bytes need it to mark the end, while 1000 bytes already end in a
    // short packet of 488.
    if (!api.SetPipePolicy(iface, kOutPipe, SHORT_PACKET_TERMINATE, 1, &on)) {
        SetError(NonZeroCode(GetLastError(), kNoSystemCode), errtext::kUsbwPipePolicy);
        ClosePort();
        return 0;
    }
    packetMode_ = 1;
    LogOpenSucceeded(opening);
    return 1;
}

void USBW::ClosePort() {
    CriticalSectionLock lock(ClassLock());
    // A link that is not open returns here and skips the pause below.
    if (device_ == INVALID_HANDLE_VALUE) return;
    // The WinUSB handle was made from device_, so it is freed before device_ is closed.
    UsbwApi().Free(interface_);
    CloseHandle(device_);
    // The class lock is held through this pause, so sends, reads and closes on other USBW objects
    // wait too.
    Sleep(100);
    interface_ = nullptr;
    device_ = INVALID_HANDLE_VALUE;
    open_ = 0;
}

int USBW::Send(const char* data, int length) {
    CriticalSectionLock lock(ClassLock());
    if (device_ == INVALID_HANDLE_VALUE) {
        SetError(err::kSendNotConnected, errtext::kUsbwSendNotConnected);
        return 0;
    }
    if (!SendArgumentsValid(*this, data, length)) return 0;
    // Whatever the instrument left unread would be taken for the reply to this write.
    std::string stale;
    // Receive takes the class lock again on this thread, so the lock must be re-entrant. With a
    // time-out of 0 this is one read at most, taking only what is there at once; its failure does
    // not fail the send.
    if (Receive(stale, 0)) LogLine(stale.c_str());

    ULONG written = 0;
    const BOOL ok = UsbwApi().WritePipe(interface_, kOutPipe, reinterpret_cast<PUCHAR>(const_cast<char*>(data)),
                                        static_cast<ULONG>(length), &written, nullptr);
    if (ok && written == static_cast<ULONG>(length)) return 1;
    // A write that succeeded short leaves no system code: the thread's last one then
    // belongs to an earlier call (the drain above).
    const DWORD code = ok ? 0 : GetLastError();
    if (code != 0) LogOsError(code);
    // A short write, such as 64 of 100 bytes, arrives here with code 0 and is recorded as
    // err::kSendWriteFile.
    SetError(NonZeroCode(code, err::kSendWriteFile), errtext::kUsbwBulkTransfer);
    return 0;
}

int USBW::SendPacket(const char* payload, int length) { return SendFramedPacket(*this, kUsbwLink, payload, length); }

// One WinUSB read. A read that does not finish in time is aborted, and its end is
// awaited before the buffer and the overlapped record go out of use.
int USBW::Receive(std::string& data, unsigned timeoutMs) {
    CriticalSectionLock lock(ClassLock());
    data.clear();
    if (device_ == INVALID_HANDLE_VALUE) {
        SetError(err::kRecvNotConnected, errtext::kUsbwRecvNotConnected);
        return 0;
    }
    const UsbwCalls& api = UsbwApi();
    // The read writes straight into the caller's string, so data must not be resized or cleared
    // while a read is pending.
    data.resize(kReadSize);
    ResetEvent(overlapped_.hEvent);
    if (!api.ReadPipe(interface_, kInPipe, reinterpret_cast<PUCHAR>(&data[0]), kReadSize, nullptr, &overlapped_)) {
        const DWORD code = GetLastError();
        if (code != ERROR_IO_PENDING) {
            data.clear();
            LogOsError(code);
            SetError(NonZeroCode(code, kNoSystemCode), errtext::kUsbwReadPipe);
            return 0;
        }
    }
    // The read also ends when a disconnect cancels the link's waits.
    HANDLE events[2] = {overlapped_.hEvent, cancelEvent_};
    // Without a cancel event the count is 1, so the null handle is not waited on. If both events
    // are set the lower index wins, and a finished read is still delivered.
    const DWORD waited = WaitForMultipleObjects(cancelEvent_ != nullptr ? 2 : 1, events, FALSE, timeoutMs);
    DWORD transferred = 0;
    if (waited != WAIT_OBJECT_0) {
        // The error is recorded before AbortPipe can change the system's last one.
        if (waited == WAIT_TIMEOUT)
            SetError(err::kRecvTimeout, errtext::kRecvTimeout);
        else if (waited == WAIT_OBJECT_0 + 1)
            SetError(err::kRecvNotConnected, errtext::kTransactCancelled);
        else
            SetError(NonZeroCode(GetLastError(), err::kRecvTimeout), "");
        api.AbortPipe(interface_, kInPipe);
        api.GetOverlappedResult(interface_, &overlapped_, &transferred, TRUE);
        // Bytes that came in before the abort took effect are dropped, so a failed receive leaves
        // data empty.
        data.clear();
        return 0;
    }
    if (!api.GetOverlappedResult(interface_, &overlapped_, &transferred, FALSE)) {
        data.clear();
        SetError(NonZeroCode(GetLastError(), kNoSystemCode), "");
        return 0;
    }
    // Cuts the buffer from 1000000 bytes to what arrived: a 12-byte reply leaves a size of 12, and
    // 0 bytes still count as success.
    data.resize(transferred);
    return 1;
}

int USBW::RecvPacket(std::string& payload, unsigned timeoutMs) {
    return ReceivePacket(*this, kUsbwLink, payload, timeoutMs);
}

int USBW::Transact(const char* command, std::string& reply, unsigned timeoutMs, int length) {
    return RunTransaction(*this, kUsbwLink, packetMode_, command, reply, timeoutMs, length);
}
