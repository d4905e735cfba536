// The WinUSB link: the first present USB device whose path names the vendor and
// product identifiers ("7a55:0131[:model]", or the product alone), opened with
// WinUSB; packets go out on bulk pipe 0x01 and come in on bulk pipe 0x82.
//
// Threads: Send (with its drain), Receive (with its wait) and ClosePort hold the
// class lock, one for all objects, so a close from another thread waits for a read
// in progress. IsConnected reads an atomic.
#pragma once

#include <windows.h>
#include <winusb.h>

#include <atomic>
#include <string>

#include "link/transport.h"

class USBW : public CTransport {
public:
    USBW();
    ~USBW();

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
    std::atomic<int> open_{0};
    std::atomic<int> packetMode_{0};
    // Changed only under the class lock.
    HANDLE device_ = INVALID_HANDLE_VALUE;
    WINUSB_INTERFACE_HANDLE interface_ = nullptr;
    // Every read uses it; no read is left pending when Receive returns.
    OVERLAPPED overlapped_;
};
