// The serial and Bluetooth link: a COM port ("COM3") or an RFCOMM socket to a paired
// device that offers the Serial Port Profile, by name ("Dize-4711", case ignored) or
// by an address after the name ("Dize-4711 (00:1A:7D:DA:71:13)").
//
// Threads: the host's threads and the status thread call any operation; Send,
// Receive and ClosePort hold the class lock (one for all objects), so a close from
// another thread waits for a read in progress. A process-wide busy flag makes opens
// and transactions of all CBluetooth objects take turns. IsConnected reads an atomic.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "link/port_text.h"
#include "link/transport.h"

class CBluetooth : public CTransport {
public:
    CBluetooth();
    ~CBluetooth();

    int IsConnected() override;
    int OpenPort(const char* spec) override;
    void ClosePort() override;
    int Send(const char* data, int length) override;
    int SendPacket(const char* payload, int length) override;
    int Receive(std::string& data, unsigned timeoutMs) override;
    int RecvPacket(std::string& payload, unsigned timeoutMs) override;
    int Transact(const char* command, std::string& reply, unsigned timeoutMs, int length) override;
    void SetPacketMode(int on) override;
    void SetError(int code, const char* text) override;

    // Lists the paired devices whose names begin with prefix (case counts), each
    // name once; returns the count. The names stay until the next listing.
    int ListBluetoothDevices(const char* prefix);
    // The name at index of the last listing, or the empty text.
    std::string GetBluetoothDeviceName(int index);

private:
    friend int OpenSerialPort(CBluetooth& link, const BluetoothPortSpec& spec);

    int OpenSocket(const BluetoothPortSpec& spec);
    // Drops input that arrived before a command is sent: it answers no command still
    // waiting. Called under the class lock.
    void DiscardPendingInput();
    int ReceiveSerial(std::string& data, unsigned timeoutMs);
    int ReceiveSocket(std::string& data, unsigned timeoutMs);
    // Records the system's code, or the fallback pair when the system left 0.
    void RecordFailure(unsigned long code, int fallbackCode, const char* fallbackText);

    std::atomic<int> connected_{0};
    std::atomic<int> packetMode_{0};
    // Changed only under the class lock (and by the opener before it reports success).
    HANDLE serial_ = INVALID_HANDLE_VALUE;
    SOCKET socket_ = INVALID_SOCKET;
    bool serialReadTimeoutsSet_ = false;

    std::mutex namesLock_;
    std::vector<std::string> deviceNames_;
};

// Opens the COM port that the serial form names ("COM12"); a number beyond the int
// range names no port.
int OpenSerialPort(CBluetooth& link, const BluetoothPortSpec& spec);

// The process-wide busy flag of the Bluetooth link. SetTransportBusy sets it in one
// atomic step and says whether this caller took it (false: it was already set).
bool SetTransportBusy();
void ClearTransportBusy();

// Dispatches the calling thread's waiting messages up to WM_MOUSELAST; returns 1.
int PumpWaitMessages();
