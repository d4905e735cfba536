// The USB kernel-driver link: the instrument's device path opened twice, one handle
// bound to the bulk input pipe 0x82 (overlapped reads) and one to the bulk output
// pipe 0x01 (plain writes), through the driver's controls. The port text is
// "vendor:product[:model]" as device paths write them, or the product alone; with a
// model, the device must report it to "Version".
//
// Threads: Send, Receive (with its wait) and the closing of the handles hold the class
// lock. ClosePort first signals the read event, so a read waiting on another thread
// ends at once. IsConnected reads an atomic.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "link/transport.h"

class USBQ : public CTransport {
public:
    USBQ();
    // Closes nothing: the owner closes the link before the library's globals go.
    ~USBQ();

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

private:
    friend int UsbqOpenPath(USBQ& link, const std::string& path);
    friend int UsbqSetConfiguration(USBQ& link, HANDLE handle);

    // Records the system's last error, or the fallback when it left 0.
    void RecordLastError(int fallback);

    std::atomic<int> open_{0};
    std::atomic<int> packetMode_{0};
    // Changed only under the class lock.
    HANDLE read_ = INVALID_HANDLE_VALUE;
    HANDLE write_ = INVALID_HANDLE_VALUE;
    // Every read lands here; no read is left pending when Receive returns.
    OVERLAPPED overlapped_;
    char readBuffer_[32000];
};

// Opens one device path through the driver and binds both handles.
int UsbqOpenPath(USBQ& link, const std::string& path);

// Sends the driver's set-configuration control; "already configured" counts as done.
int UsbqSetConfiguration(USBQ& link, HANDLE handle);

// The text for a (mapped) code: the driver's table, the system's message, else
// "OS ERROR CODE 0x%X ".
std::string UsbqErrorText(int code);
