/*
 * Drives the instrument through a kernel driver, with an overlapped handle for reads and a plain
 * one for writes. OpenPort tries each matching path in turn: UsbqOpenPath configures the device,
 * binds and publishes the handles and drains old input, then a Version transaction checks the
 * model if one was asked for. Send, Receive and ClosePort share one lock across all USBQ objects,
 * so a read waiting on one object holds up the others. Packets and transactions go through shared
 * helpers that are given this link and kUsbqLink.
 */
#include "link/usbq.h"

#include <cstring>
#include <vector>

#include "base/critical_section.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "base/module_state.h"
#include "base/text_util.h"
#include "link/busy_poll.h"
#include "link/link_codes.h"
#include "link/port_text.h"
#include "link/system_text.h"
#include "link/transaction.h"
#include "link/usb_api.h"
#include "link/usb_search.h"

// The table is built on first use and returned by reference, so a swapped entry takes effect from
// the next call.
UsbqCalls& UsbqApi() {
    static UsbqCalls calls = {RealSetupApi(), DeviceIoControl};
    return calls;
}

namespace {

constexpr DWORD kSetConfiguration = 0x80942024;
constexpr DWORD kBindPipe = 0x80942078;
constexpr int kAlreadyConfigured = static_cast<int>(0xE0001005u);
// Recorded when a driver call fails without leaving a system code.
constexpr int kOperationFailed = static_cast<int>(0xE0001000u);

CriticalSection& ClassLock() {
    static CriticalSection lock;
    return lock;
}

// One driver control, finished before it returns even on the overlapped handle.
bool Control(HANDLE handle, DWORD code, void* input, DWORD size) {
    OVERLAPPED overlapped;
    std::memset(&overlapped, 0, sizeof overlapped);
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) return false;
    DWORD returned = 0;
    BOOL ok = UsbqApi().DeviceIoControl(handle, code, input, size, nullptr, 0, &returned, &overlapped);
    // On the overlapped handle the driver may answer that the request is pending. Waiting here
    // keeps the event, the overlapped record and the caller's input alive until the driver has
    // finished with them.
    if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(handle, &overlapped, &returned, TRUE);
    const DWORD error = GetLastError();
    CloseHandle(overlapped.hEvent);
    // CloseHandle may change the last error, and callers read it after a failure, so it is put
    // back.
    SetLastError(error);
    return ok != FALSE;
}

bool BindPipe(HANDLE handle, UCHAR pipe) { return Control(handle, kBindPipe, &pipe, 1); }

void CloseIfOpen(HANDLE& handle) {
    if (handle == INVALID_HANDLE_VALUE) return;
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

}  // namespace

std::string UsbqErrorText(int code) {
    const char* text = errtext::UsbqDriverMessage(code);
    if (text != nullptr && *text != '\0') return text;
    return SystemMessageText(static_cast<unsigned>(code));
}

USBQ::USBQ() {
    // Constructs the lock before this object is complete, so a USBQ with static storage is
    // destroyed before the lock is.
    ClassLock();
    std::memset(&overlapped_, 0, sizeof overlapped_);
    std::memset(readBuffer_, 0, sizeof readBuffer_);
    overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

USBQ::~USBQ() {
    if (overlapped_.hEvent != nullptr) CloseHandle(overlapped_.hEvent);
}

int USBQ::IsConnected() { return open_; }

void USBQ::SetPacketMode(int on) { packetMode_ = on; }

void USBQ::SetError(int code, const char* text) {
    // Mapping comes first, so the stored code and a text looked up for a null argument describe
    // the same error. An empty text that is not null is stored as it is.
    const int mapped = MapUsbqCode(code);
    StoreError(mapped, text != nullptr ? std::string(text) : UsbqErrorText(mapped));
}

void USBQ::RecordLastError(int fallback) { SetError(NonZeroCode(GetLastError(), fallback), nullptr); }

int UsbqSetConfiguration(USBQ& link, HANDLE handle) {
    // Configuration 1 with a 1000 ms time-out; the driver wants the whole record.
    unsigned char input[260];
    std::memset(input, 0, sizeof input);
    input[2] = 1;
    // The time-out goes in low byte first: 1000 is 0x03E8, so byte 8 gets 0xE8 and byte 9 gets
    // 0x03.
    input[8] = 1000 & 0xFF;
    input[9] = 1000 >> 8;
    if (Control(handle, kSetConfiguration, input, sizeof input)) return 1;
    // Control has restored the driver's code after its own clean-up, so it can still be tested
    // here.
    if (static_cast<int>(GetLastError()) == kAlreadyConfigured) return 1;
    link.RecordLastError(kOperationFailed);
    return 0;
}

int UsbqOpenPath(USBQ& link, const std::string& path) {
    SetLastCommandText("USBQ.OpenPort");
    SetTimeoutMs(3000);
    ClearLastReplyText();
    const Stopwatch opening;

    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (reader == INVALID_HANDLE_VALUE) {
        link.SetError(err::kUsbDeviceNotFound, errtext::kUsbqNotFound);
        return 0;
    }
    // The helper has already recorded the error; only the handle is left to release.
    if (!UsbqSetConfiguration(link, reader)) {
        CloseHandle(reader);
        return 0;
    }
    if (!BindPipe(reader, 0x82)) {
        // Recorded before CloseHandle, which could replace the last error.
        link.RecordLastError(kOperationFailed);
        CloseHandle(reader);
        return 0;
    }
    // This handle is opened without the overlapped flag because Send gives WriteFile no OVERLAPPED
    // and relies on it to block until the write ends.
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (writer == INVALID_HANDLE_VALUE) {
        link.SetError(err::kUsbOpenForWrite, errtext::kUsbqOpenForWrite);
        CloseHandle(reader);
        return 0;
    }
    if (!BindPipe(writer, 0x01)) {
        link.RecordLastError(kOperationFailed);
        CloseHandle(writer);
        CloseHandle(reader);
        return 0;
    }
    {
        // The handles are published together, and only once both are bound, so Send and Receive
        // never see half a pair. The old values are overwritten, not closed: the link must be
        // closed on entry, as OpenPort ensures.
        CriticalSectionLock lock(ClassLock());
        link.read_ = reader;
        link.write_ = writer;
        link.open_ = 1;
    }
    // Set before OpenPort's Version check, whose Transact passes it on; it replaces whatever
    // SetPacketMode chose earlier.
    link.packetMode_ = 1;
    LogOpenSucceeded(opening);
    // Bytes the instrument sent before this open belong to no command of ours. The
    // log shows them as a text, up to their first zero byte.
    std::string pending;
    // The loop ends at the first read that fails or brings nothing, so a silent instrument costs
    // one wait of 100 ms.
    while (link.Receive(pending, 100) && !pending.empty()) {
        SetLastReplyText(std::string("Ignore pending data - ") + pending.c_str());
        LogTransaction();
    }
    return 1;
}

int USBQ::OpenPort(const char* spec) {
    ClosePort();
    // A disconnect leaves the cancel event set; it has to be reset before the new connection can
    // use waits that honour it.
    AllowWaits();
    const UsbqPortSpec parsed = ParseUsbqSpec(spec != nullptr ? spec : "");
    std::vector<std::string> paths;
    FindUsbqDevicePaths(UsbqApi().setup, parsed.Filter(), paths);
    if (paths.empty()) {
        SetError(err::kUsbDeviceNotFound, errtext::kUsbqNotFound);
        return 0;
    }
    for (const std::string& path : paths) {
        // A path that fails has recorded its error and kept no handle, so the next can be tried at
        // once. If none succeeds, the caller finds the error recorded last.
        if (!UsbqOpenPath(*this, path)) continue;
        if (parsed.model.empty()) return 1;
        std::string reply;
        if (Transact("Version", reply, 3000, 0)) {
            // Only the reported model goes through ToUpper, so the comparison relies on
            // parsed.model being in upper case already.
            const std::string model = ToUpper(NthWord(reply, 4));
            if (model == parsed.model) return 1;
            char text[256];
            std::snprintf(text, sizeof text, errtext::kWrongModel, model.c_str());
            SetError(err::kWrongModel, text);
        }
        ClosePort();
    }
    ClosePort();
    return 0;
}

void USBQ::ClosePort() {
    // Wake a read that waits on another thread; it gives up the lock at once.
    SetEvent(overlapped_.hEvent);
    CriticalSectionLock lock(ClassLock());
    // Each handle goes back to INVALID_HANDLE_VALUE, which Send and Receive take as not connected
    // and which makes a second close harmless to the handles.
    CloseIfOpen(read_);
    CloseIfOpen(write_);
    open_ = 0;
}

int USBQ::Send(const char* data, int length) {
    CriticalSectionLock lock(ClassLock());
    if (read_ == INVALID_HANDLE_VALUE || write_ == INVALID_HANDLE_VALUE) {
        SetError(err::kSendNotConnected, errtext::kSendNotConnected);
        return 0;
    }
    if (!SendArgumentsValid(*this, data, length)) return 0;
    DWORD written = 0;
    if (!WriteFile(write_, data, static_cast<DWORD>(length), &written, nullptr)) {
        const DWORD code = GetLastError();
        if (code != 0)
            SetError(static_cast<int>(code), nullptr);
        else
            SetError(err::kSendWriteFile, errtext::kSendWriteFile);
        return 0;
    }
    // A short write is a failure and is not continued: if 64 of 100 bytes go out, the caller gets
    // 0 and is not told the count.
    if (written < static_cast<DWORD>(length)) {
        SetError(err::kSendWriteFile, errtext::kSendWriteFile);
        return 0;
    }
    return 1;
}

int USBQ::SendPacket(const char* payload, int length) { return SendFramedPacket(*this, kUsbqLink, payload, length); }

// One overlapped read. Whatever ends the wait early (a time-out, a failed wait, the
// close's signal), the read is cancelled and its end awaited before the buffer and
// the overlapped record are used again.
int USBQ::Receive(std::string& data, unsigned timeoutMs) {
    CriticalSectionLock lock(ClassLock());
    data.clear();
    if (read_ == INVALID_HANDLE_VALUE || write_ == INVALID_HANDLE_VALUE) {
        SetError(err::kRecvNotConnected, errtext::kUsbqRecvNotConnected);
        return 0;
    }
    // Clears a signal left by an earlier read or by ClosePort before the event serves the new
    // read.
    ResetEvent(overlapped_.hEvent);
    if (!ReadFile(read_, readBuffer_, sizeof readBuffer_, nullptr, &overlapped_) &&
        GetLastError() != ERROR_IO_PENDING) {
        RecordLastError(kOperationFailed);
        return 0;
    }
    DWORD transferred = 0;
    // A read that finished at once has already set the event, so it takes the same path as a
    // pending one.
    const DWORD waited = WaitForSingleObject(overlapped_.hEvent, timeoutMs);
    if (waited != WAIT_OBJECT_0) {
        // The error is recorded before CancelIo can change the system's last one.
        if (waited == WAIT_TIMEOUT)
            SetError(err::kRecvTimeout, errtext::kRecvTimeout);
        else
            RecordLastError(err::kRecvTimeout);
        // CancelIo reaches only requests issued by the calling thread; the ReadFile above ran on
        // this one.
        CancelIo(read_);
        GetOverlappedResult(read_, &overlapped_, &transferred, TRUE);
        return 0;
    }
    if (!GetOverlappedResult(read_, &overlapped_, &transferred, FALSE)) {
        const DWORD code = GetLastError();
        SetError(NonZeroCode(code, kOperationFailed), nullptr);
        // ClosePort's signal ends the wait while the read is still pending, which shows up here as
        // ERROR_IO_INCOMPLETE.
        if (code == ERROR_IO_INCOMPLETE) {
            CancelIo(read_);
            GetOverlappedResult(read_, &overlapped_, &transferred, TRUE);
        }
        return 0;
    }
    // A read may finish with 0 bytes and still return 1 with data empty, which is why the drain in
    // UsbqOpenPath also tests for empty.
    data.append(readBuffer_, transferred);
    return 1;
}

int USBQ::RecvPacket(std::string& payload, unsigned timeoutMs) {
    return ReceivePacket(*this, kUsbqLink, payload, timeoutMs);
}

// Takes no class lock itself, so a close on another thread can fall between the steps of one
// transaction.
int USBQ::Transact(const char* command, std::string& reply, unsigned timeoutMs, int length) {
    return RunTransaction(*this, kUsbqLink, packetMode_, command, reply, timeoutMs, length);
}
