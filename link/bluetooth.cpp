/*
 * Carries the packet protocol over Bluetooth, through an RFCOMM socket or a serial port. OpenPort
 * closes the former connection, parses the spec and hands over to one of two openers, which store
 * their handle before they set connected_; Send and Receive then choose the path by which handle
 * is valid. Two guards are shared by all objects: a busy flag held by one open or transaction at a
 * time, and a class lock over the handles and the single read buffer. The list of device names has
 * a lock of its own.
 */
#include "link/bluetooth.h"

#include "link/bluetooth_api.h"

#include <cstdio>
#include <cstring>

#include "base/critical_section.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "base/message_pump.h"
#include "base/text_util.h"
#include "base/module_state.h"
#include "link/bcp_frame.h"
#include "link/system_text.h"
#include "link/transaction.h"

namespace {

HBLUETOOTH_DEVICE_FIND WINAPI RealFindFirstDevice(BLUETOOTH_DEVICE_SEARCH_PARAMS* params,
                                                  BLUETOOTH_DEVICE_INFO* info) {
    return BluetoothFindFirstDevice(params, info);
}

}  // namespace

// The table is handed out by reference and looked up at each use, so an entry replaced in it takes
// effect for the calls that follow.
BluetoothCalls& BluetoothApi() {
    static BluetoothCalls calls = {RealFindFirstDevice, BluetoothFindNextDevice, BluetoothFindDeviceClose,
                                   socket,              connect,                 CreateThread};
    return calls;
}

namespace {

constexpr int kReadChunk = static_cast<int>(kSendBufferSize);

// A function-local static is built on first use, so the lock is there whatever the order in which
// global objects are constructed.
CriticalSection& ClassLock() {
    static CriticalSection lock;
    return lock;
}

// Every receive of the class reads into this, under the class lock.
char* ReadBuffer() {
    static char buffer[kSendBufferSize];
    return buffer;
}

// 0 is free, 1 is taken. It belongs to the module, not to one CBluetooth object.
std::atomic<int> g_transportBusy{0};

// Clears the busy flag on every way out of an open or a transaction that took it.
class BusyRelease {
public:
    // Declare one just after SetTransportBusy has succeeded; any earlier, a refused caller would
    // clear the flag of the operation still running.
    ~BusyRelease() { ClearTransportBusy(); }
};

constexpr unsigned kBusyStepMs = 100;
constexpr DWORD kCancelSliceMs = 100;
constexpr unsigned kBusyLimitMs = 5000;

// {00001101-0000-1000-8000-00805F9B34FB}: the Serial Port Profile.
constexpr GUID kSerialPortService = {0x00001101, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};

BLUETOOTH_DEVICE_SEARCH_PARAMS PairedDeviceSearch() {
    BLUETOOTH_DEVICE_SEARCH_PARAMS params;
    std::memset(&params, 0, sizeof params);
    params.dwSize = sizeof params;
    // Paired devices alone are asked for, and with fIssueInquiry FALSE the answer comes from what
    // the system already knows, without a radio search. A null hRadio covers all local radios.
    params.fReturnAuthenticated = TRUE;
    params.fReturnRemembered = FALSE;
    params.fReturnUnknown = FALSE;
    params.fReturnConnected = FALSE;
    params.fIssueInquiry = FALSE;
    params.cTimeoutMultiplier = 1;
    params.hRadio = nullptr;
    return params;
}

std::string NarrowName(const WCHAR* name) {
    // Leaves two bytes for each wide character, as double-byte code pages need, and one for the
    // terminator, which the length of -1 below makes part of the conversion.
    char text[BLUETOOTH_MAX_NAME_SIZE * 2 + 1];
    const int n = WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text, nullptr, nullptr);
    return n > 0 ? std::string(text) : std::string();
}

// Calls visit(name, address) for each paired device the search reports.
template <class Visit>
void ForEachPairedDevice(Visit visit) {
    BluetoothCalls& api = BluetoothApi();
    BLUETOOTH_DEVICE_SEARCH_PARAMS params = PairedDeviceSearch();
    BLUETOOTH_DEVICE_INFO info;
    std::memset(&info, 0, sizeof info);
    info.dwSize = sizeof info;
    HBLUETOOTH_DEVICE_FIND find = api.FindFirstDevice(&params, &info);
    // A search that fails and one that finds nothing both end here, so callers see an empty list
    // in either case.
    if (find == nullptr) return;
    bool more = true;
    while (more) {
        // The visitor returns false to stop early. Leaving by break, not return, still closes the
        // search handle below.
        if (!visit(NarrowName(info.szName), info.Address.ullLong)) break;
        // The record is reset for each device so nothing of the previous one remains in it; the
        // call needs dwSize set again after the clearing.
        std::memset(&info, 0, sizeof info);
        info.dwSize = sizeof info;
        more = api.FindNextDevice(find, &info) != FALSE;
    }
    api.FindDeviceClose(find);
}

// Shared between the opener and its connect worker for one connect. The opener owns
// it and returns only after the worker has ended.
struct ConnectRecord {
    SOCKET socket;
    const SOCKADDR_BTH* address;
    std::atomic<int> result{1};
    std::atomic<bool> done{false};
};

// Runs the blocking connect away from the opener's thread, which goes on pumping messages
// meanwhile.
DWORD WINAPI SocketConnectThreadProc(LPVOID parameter) {
    ConnectRecord* record = static_cast<ConnectRecord*>(parameter);
    const int rc = BluetoothApi().Connect(record->socket, reinterpret_cast<const sockaddr*>(record->address),
                                          static_cast<int>(sizeof(SOCKADDR_BTH)));
    // Winsock keeps its last error per thread, so the code must be fetched here; the opener could
    // not read it.
    record->result = rc == 0 ? 0 : WSAGetLastError();
    // Set after result, so an opener that sees done also sees the final result.
    record->done = true;
    return 0;
}

}  // namespace

// The exchange tests and takes the flag in one step: of two threads arriving together, one gets
// the old value 0 and the other gets 1.
bool SetTransportBusy() { return g_transportBusy.exchange(1) == 0; }

void ClearTransportBusy() { g_transportBusy = 0; }

// Paint, timer, keyboard and mouse messages lie in this range; messages from WM_USER upwards do
// not.
int PumpWaitMessages() { return PumpMessageRange(0, WM_MOUSELAST); }

// Touching the lock here completes its construction before the object's own, so for a global
// object the lock is destroyed later and the destructor can still use it.
CBluetooth::CBluetooth() { ClassLock(); }

CBluetooth::~CBluetooth() {
    if (connected_) ClosePort();
}

int CBluetooth::IsConnected() { return connected_; }

// A successful open sets the mode back to 1, so another mode has to be set after OpenPort.
void CBluetooth::SetPacketMode(int on) { packetMode_ = on; }

void CBluetooth::SetError(int code, const char* text) {
    // A null text stands for the system's own message for the code.
    StoreError(code, text != nullptr ? std::string(text) : SystemMessageText(static_cast<unsigned>(code)));
}

void CBluetooth::RecordFailure(unsigned long code, int fallbackCode, const char* fallbackText) {
    // Code 0 means the system gave no reason, as when a send moves too few bytes without an error;
    // the fallback pair is recorded then.
    if (code != 0)
        SetError(static_cast<int>(code), nullptr);
    else
        SetError(fallbackCode, fallbackText);
}

int CBluetooth::OpenPort(const char* spec) {
    // An open does not wait for its turn as Transact does. A refusal comes before ClosePort, so it
    // leaves the present connection as it was; a failure further down has already closed it.
    if (!SetTransportBusy()) {
        SetError(err::kOpenBusy, errtext::kOpenBusy);
        return 0;
    }
    BusyRelease release;
    ClosePort();
    AllowWaits();
    SetLastCommandText("CBluetooth.OpenPort");
    SetTimeoutMs(5000);
    ClearLastReplyText();

    // A null spec is parsed as an empty one.
    const BluetoothPortSpec parsed = ParseBluetoothSpec(spec != nullptr ? spec : "");
    if (parsed.form == BluetoothPortSpec::kSerial) return OpenSerialPort(*this, parsed);
    return OpenSocket(parsed);
}

int CBluetooth::OpenSocket(const BluetoothPortSpec& spec) {
    // Used as it stands unless the spec gives a name, which is then looked up among the paired
    // devices.
    std::uint64_t address = spec.address;
    if (spec.form == BluetoothPortSpec::kName) {
        bool found = false;
        ForEachPairedDevice([&](const std::string& name, std::uint64_t deviceAddress) {
            // Case is ignored and the first match wins; returning false below ends the search.
            if (!EqualsIgnoringCase(name, spec.firstWord)) return true;
            address = deviceAddress;
            found = true;
            return false;
        });
        if (!found) {
            char text[512];
            std::snprintf(text, sizeof text, errtext::kNotAuthenticated, spec.firstWord.c_str());
            SetError(err::kNotAuthenticated, text);
            return 0;
        }
    }
    if (DebugLevel() != 0) {
        char text[512];
        // The address is printed from its highest byte down: 0x001122334455 appears as
        // 00:11:22:33:44:55.
        std::snprintf(text, sizeof text, "Connecting to %s (%02x:%02x:%02x:%02x:%02x:%02x)", spec.firstWord.c_str(),
                      static_cast<unsigned>((address >> 40) & 0xFF), static_cast<unsigned>((address >> 32) & 0xFF),
                      static_cast<unsigned>((address >> 24) & 0xFF), static_cast<unsigned>((address >> 16) & 0xFF),
                      static_cast<unsigned>((address >> 8) & 0xFF), static_cast<unsigned>(address & 0xFF));
        LogLine(text);
    }

    BluetoothCalls& api = BluetoothApi();
    const SOCKET s = api.Socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
    if (s == INVALID_SOCKET) {
        SetError(WSAGetLastError(), errtext::kBluetoothSocket);
        return 0;
    }

    SOCKADDR_BTH target;
    std::memset(&target, 0, sizeof target);
    target.addressFamily = AF_BTH;
    target.btAddr = address;
    target.serviceClassId = kSerialPortService;
    // With port 0 Windows finds the RFCOMM channel itself, by looking up serviceClassId on the
    // device.
    target.port = 0;

    ConnectRecord record;
    record.socket = s;
    record.address = &target;
    const Stopwatch opening;
    HANDLE worker = api.CreateThread(nullptr, 0, SocketConnectThreadProc, &record, 0, nullptr);
    if (worker == nullptr) {
        // Without a worker nobody would ever set done: fail instead of waiting.
        SetError(NonZeroCode(GetLastError(), ERROR_NOT_ENOUGH_MEMORY), errtext::kConnectThread);
        // The socket is not in socket_ yet, so ClosePort would not reach it; each failure path
        // from here on closes it itself.
        closesocket(s);
        return 0;
    }
    // Keep the caller's windows alive while the connect runs: wake for the worker's
    // end or for new messages, never on a timer.
    while (!record.done) {
        // Messages are pumped before each wait because the wait wakes for newly arrived input, not
        // for input already seen in the queue.
        PumpWaitMessages();
        MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT);
    }
    // done is set shortly before the worker returns. Waiting for the thread itself makes sure it
    // has finished with record and target, which live on this stack.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);

    const int result = record.result;
    if (result != 0) {
        SetError(result, errtext::ConnectResultText(result));
        closesocket(s);
        return 0;
    }
    LogOpenSucceeded(opening);
    Sleep(200);
    {
        CriticalSectionLock lock(ClassLock());
        socket_ = s;
    }
    // connected_ is set last: Send and Receive test it first and then look for the handle under
    // the lock.
    packetMode_ = 1;
    connected_ = 1;
    return 1;
}

int OpenSerialPort(CBluetooth& link, const BluetoothPortSpec& spec) {
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", spec.portNumber);
    // A port number out of range takes the same error path as a port that will not open. The share
    // mode 0 keeps others from opening the port meanwhile.
    HANDLE h = spec.portInRange
                   ? CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                   : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) {
        link.SetError(err::kSerialOpen, errtext::kSerialOpen);
        return 0;
    }
    COMMTIMEOUTS timeouts;
    std::memset(&timeouts, 0, sizeof timeouts);
    GetCommTimeouts(h, &timeouts);
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    // A write may take 2 ms for each byte plus 500 ms, so 100 bytes have 700 ms. The read values
    // of 0 set no limit; ReceiveSerial puts one in place before its first read.
    timeouts.WriteTotalTimeoutMultiplier = 2;
    timeouts.WriteTotalTimeoutConstant = 500;
    SetCommTimeouts(h, &timeouts);
    // What the port still holds came before this connection (a late reply to a command
    // of the last one, say) and would be read as the answer to the first command.
    PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);

    DWORD written = 0;
    // Cleared first because a write that times out can succeed with too few bytes and leave the
    // last error alone; an old code would then be taken for the reason.
    SetLastError(0);
    // This single byte, outside any packet, shows whether the port accepts data before the link
    // counts as open.
    WriteFile(h, "*", 1, &written, nullptr);
    if (written < 1) {
        const DWORD code = GetLastError();
        if (code != ERROR_IO_PENDING) {
            // A write that timed out leaves no system code; it is a send time-out.
            link.RecordFailure(code, err::kSendTimeout, errtext::kSendTimeout);
            CloseHandle(h);
            return 0;
        }
    }
    if (DebugLevel() != 0) {
        SetLastReplyText("SUCCESS");
        LogTransaction();
    }
    Sleep(200);
    {
        CriticalSectionLock lock(ClassLock());
        link.serial_ = h;
        // The flag describes the handle. This new one has no read limit yet, so the next
        // ReceiveSerial must set it.
        link.serialReadTimeoutsSet_ = false;
    }
    link.packetMode_ = 1;
    link.connected_ = 1;
    return 1;
}

void CBluetooth::ClosePort() {
    // Receive holds this lock for its whole wait, so a close from another thread goes ahead once
    // that wait has ended. Testing connected_ inside the lock keeps two closers from closing one
    // handle twice.
    CriticalSectionLock lock(ClassLock());
    if (!connected_) return;
    if (socket_ != INVALID_SOCKET) {
        if (closesocket(socket_) != 0) {
            char text[64];
            std::snprintf(text, sizeof text, errtext::kCloseSocket, WSAGetLastError());
            LogLine(text);
        }
        Sleep(200);
        // Reset even when closesocket failed, so a Send or Receive that was waiting for the lock
        // finds no handle and reports that it is not connected.
        socket_ = INVALID_SOCKET;
    }
    if (serial_ != INVALID_HANDLE_VALUE) {
        CloseHandle(serial_);
        Sleep(200);
        serial_ = INVALID_HANDLE_VALUE;
    }
    connected_ = 0;
}

int CBluetooth::Send(const char* data, int length) {
    if (!connected_) {
        SetError(err::kSendNotConnected, errtext::kSendNotConnected);
        return 0;
    }
    if (!SendArgumentsValid(*this, data, length)) return 0;
    if (static_cast<std::size_t>(length) > kSendBufferSize) {
        SetError(err::kPacketLength, errtext::kSendDataTooLong);
        return 0;
    }
    CriticalSectionLock lock(ClassLock());
    // Has to come before the write: done afterwards, it could throw away the reply to this very
    // command.
    DiscardPendingInput();
    if (socket_ != INVALID_SOCKET) {
        const int sent = send(socket_, data, length, 0);
        // Covers SOCKET_ERROR as well as a short count; a packet sent in part is a failure.
        if (sent != length) {
            RecordFailure(static_cast<unsigned long>(WSAGetLastError()), err::kSendTimeout, errtext::kSendTimeout);
            return 0;
        }
        return 1;
    }
    if (serial_ != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(serial_, data, static_cast<DWORD>(length), &written, nullptr) ||
            written < static_cast<DWORD>(length)) {
            SetError(err::kSendTimeout, errtext::kSendTimeout);
            return 0;
        }
        return 1;
    }
    // Closed by another thread since the check above.
    SetError(err::kSendNotConnected, errtext::kSendNotConnected);
    return 0;
}

// Call with the class lock held, since it uses the handles and the shared read buffer.
void CBluetooth::DiscardPendingInput() {
    unsigned long discarded = 0;
    if (socket_ != INVALID_SOCKET) {
        u_long readable = 0;
        // FIONREAD tells how much can be read at once, so recv does not block here. The loop goes
        // on until nothing is waiting, which takes several rounds when more is pending than the
        // buffer holds.
        while (ioctlsocket(socket_, FIONREAD, &readable) == 0 && readable > 0) {
            const int want = readable < kSendBufferSize ? static_cast<int>(readable) : kReadChunk;
            const int got = recv(socket_, ReadBuffer(), want, 0);
            if (got <= 0) break;
            discarded += static_cast<unsigned long>(got);
        }
    } else if (serial_ != INVALID_HANDLE_VALUE) {
        COMSTAT status;
        DWORD errors = 0;
        if (ClearCommError(serial_, &errors, &status) && status.cbInQue > 0) {
            discarded = status.cbInQue;
            PurgeComm(serial_, PURGE_RXCLEAR);
        }
    }
    if (discarded == 0) return;
    char text[96];
    std::snprintf(text, sizeof text, "Discarded %lu bytes of input that answer no command", discarded);
    LogLine(text);
}

int CBluetooth::SendPacket(const char* payload, int length) {
    return SendFramedPacket(*this, kBluetoothLink, payload, length);
}

int CBluetooth::Receive(std::string& data, unsigned timeoutMs) {
    data.clear();
    if (!connected_) {
        SetError(err::kRecvNotConnected, errtext::kBluetoothRecvNotConnected);
        return 0;
    }
    // Held until the receive returns, because the shared buffer is in use throughout; a Send on
    // another object waits as well.
    CriticalSectionLock lock(ClassLock());
    if (socket_ != INVALID_SOCKET) return ReceiveSocket(data, timeoutMs);
    if (serial_ != INVALID_HANDLE_VALUE) return ReceiveSerial(data, timeoutMs);
    SetError(err::kRecvNotConnected, errtext::kBluetoothRecvNotConnected);
    return 0;
}

// Reads in steps of at most 100 ms, each asking only for the bytes the frame still
// misses, until one whole packet is held or the time runs out.
int CBluetooth::ReceiveSerial(std::string& data, unsigned timeoutMs) {
    // Each read returns after at most 100 ms. Nothing else changes the port's
    // time-outs, so they are set once per open: every change costs a round trip to
    // the port's driver.
    if (!serialReadTimeoutsSet_) {
        COMMTIMEOUTS timeouts;
        std::memset(&timeouts, 0, sizeof timeouts);
        GetCommTimeouts(serial_, &timeouts);
        timeouts.ReadIntervalTimeout = 0;
        // The interval is 0 and the multiplier is still 0 from the open, so this constant alone
        // limits a read.
        timeouts.ReadTotalTimeoutConstant = 100;
        // If the change fails the flag stays false and the next receive tries again.
        serialReadTimeoutsSet_ = SetCommTimeouts(serial_, &timeouts) != FALSE;
    }

    char* buffer = ReadBuffer();
    // Starts with the header, whose length field then tells the rest: for a payload of 10 the loop
    // asks for 5 bytes and then for 11.
    int missing = static_cast<int>(bcp::kHeaderSize);
    const Deadline limit(timeoutMs);
    while (missing > 0 && !limit.Passed()) {
        // Looked at before each read, so a cancel takes effect within about one step. Bytes
        // already collected stay in data although the result is 0.
        if (WaitsCancelled()) {
            SetError(err::kRecvNotConnected, errtext::kTransactCancelled);
            return 0;
        }
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(missing < kReadChunk ? missing : kReadChunk);
        if (!ReadFile(serial_, buffer, want, &got, nullptr)) {
            // A port that fails at once must not spin: pause one read's length.
            const DWORD left = limit.RemainingMs();
            Sleep(left < 100 ? left : 100);
            continue;
        }
        // A read that returns no bytes has merely used up its 100 ms; the loop goes on until the
        // deadline.
        if (got != 0) missing = AccumulateFrame(data, buffer, static_cast<int>(got));
    }
    // Silence alone is a time-out here. A packet cut short by the deadline still returns 1, so the
    // frame has to be checked, as UnwrapPacket does, before its payload is used.
    if (data.empty()) {
        SetError(err::kRecvTimeout, errtext::kRecvTimeout);
        return 0;
    }
    return 1;
}

// Waits with select for the time left and takes only the bytes the frame still
// misses, so a second packet stays in the socket for the next receive.
int CBluetooth::ReceiveSocket(std::string& data, unsigned timeoutMs) {
    char* buffer = ReadBuffer();
    int missing = static_cast<int>(bcp::kHeaderSize);
    const Deadline limit(timeoutMs);
    while (missing > 0) {
        if (WaitsCancelled()) {
            SetError(err::kRecvNotConnected, errtext::kTransactCancelled);
            return 0;
        }
        // In slices, so a disconnect's cancel ends the wait within one of them.
        const DWORD left = limit.RemainingMs() < kCancelSliceMs ? limit.RemainingMs() : kCancelSliceMs;
        // The time is used up; what has arrived so far is judged after the loop.
        if (left == 0) break;
        // Built anew on each pass because select overwrites the set with its result.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        timeval wait;
        wait.tv_sec = static_cast<long>(left / 1000);
        // A full slice of 100 ms becomes 0 seconds and 100000 microseconds.
        wait.tv_usec = static_cast<long>((left % 1000) * 1000);
        const int ready = select(0, &readable, nullptr, nullptr, &wait);
        if (ready == SOCKET_ERROR) {
            RecordFailure(static_cast<unsigned long>(WSAGetLastError()), err::kRecvNotConnected,
                          errtext::kBluetoothRecvNotConnected);
            return 0;
        }
        // One slice passed without data; the next pass checks for a cancel and for the deadline.
        if (ready == 0) continue;
        const int got = recv(socket_, buffer, missing < kReadChunk ? missing : kReadChunk, 0);
        if (got == SOCKET_ERROR) {
            RecordFailure(static_cast<unsigned long>(WSAGetLastError()), err::kRecvNotConnected,
                          errtext::kBluetoothRecvNotConnected);
            return 0;
        }
        if (got == 0) {
            // The peer hung up: readable for ever with nothing to read.
            SetError(WSAECONNRESET, nullptr);
            return 0;
        }
        missing = AccumulateFrame(data, buffer, got);
    }
    // As on the serial path, a partial packet is returned with 1 and left for the frame check.
    if (data.empty()) {
        SetError(err::kRecvTimeout, errtext::kRecvTimeout);
        return 0;
    }
    return 1;
}

int CBluetooth::RecvPacket(std::string& payload, unsigned timeoutMs) {
    return ReceivePacket(*this, kBluetoothLink, payload, timeoutMs);
}

int CBluetooth::Transact(const char* command, std::string& reply, unsigned timeoutMs, int length) {
    // Emptied before the wait for the flag, so a caller refused there is not left with an older
    // reply.
    reply.clear();
    SetTransactUnsent(false);
    const Stopwatch waiting;
    while (!SetTransportBusy()) {
        if (DebugLevel() != 0) LogLine("Bluetooth Busy");
        // Waits 100 ms between attempts and gives up once more than 5000 ms have passed, or as
        // soon as the pause reports a cancel.
        if (!PauseUnlessCancelled(kBusyStepMs)) {
            SetError(err::kSendNotConnected, errtext::kTransactCancelled);
            return 0;
        }
        if (waiting.ElapsedMs() > kBusyLimitMs) {
            // Recorded, so the caller does not read the previous code as the reason.
            SetError(err::kOpenBusy, errtext::kTransactBusy);
            return 0;
        }
    }
    // Created after the loop has taken the flag; the two early returns above must leave it alone,
    // as it belongs to another operation.
    BusyRelease release;
    return RunTransaction(*this, kBluetoothLink, packetMode_, command, reply, timeoutMs, length);
}

int CBluetooth::ListBluetoothDevices(const char* prefix) {
    const std::string want = prefix != nullptr ? prefix : "";
    // Held during the whole search, so another thread asking for a name waits for the finished
    // list and does not see a half-built one.
    std::lock_guard<std::mutex> lock(namesLock_);
    deviceNames_.clear();
    ForEachPairedDevice([&](const std::string& name, std::uint64_t) {
        // The prefix is compared with its case, unlike the name lookup in OpenSocket. A null or
        // empty prefix accepts any device that has a name.
        if (name.empty() || name.compare(0, want.size(), want) != 0) return true;
        // Devices sharing a name are listed once; opening by that name takes the first match
        // anyway.
        for (const std::string& known : deviceNames_) {
            if (known == name) return true;
        }
        deviceNames_.push_back(name);
        return true;
    });
    return static_cast<int>(deviceNames_.size());
}

std::string CBluetooth::GetBluetoothDeviceName(int index) {
    std::lock_guard<std::mutex> lock(namesLock_);
    // An index outside the list gives an empty string. Indexes refer to the latest
    // ListBluetoothDevices call, which rebuilds the list.
    if (index < 0 || static_cast<std::size_t>(index) >= deviceNames_.size()) return std::string();
    return deviceNames_[static_cast<std::size_t>(index)];
}
