// The abstract instrument link. Every exchange with the instrument goes through one
// of its three implementations (CBluetooth, USBW, USBQ). Operations return 1 on
// success and 0 on failure; the reason is kept with SetError and read back with
// GetErrorCode/GetErrorText.
//
// The slot order of the virtual operations is part of the design; do not reorder.
// There is deliberately no virtual destructor: the owner destroys each link through
// its concrete class.
#pragma once

#include <atomic>
#include <string>

#include "base/critical_section.h"

class CTransport {
public:
    virtual int IsConnected() = 0;
    virtual int OpenPort(const char* spec) = 0;
    virtual void ClosePort() = 0;
    virtual int Send(const char* data, int length) = 0;
    virtual int SendPacket(const char* payload, int length) = 0;
    virtual int Receive(std::string& data, unsigned timeoutMs) = 0;
    virtual int RecvPacket(std::string& payload, unsigned timeoutMs) = 0;
    virtual int Transact(const char* command, std::string& reply, unsigned timeoutMs, int length) = 0;
    virtual void SetPacketMode(int on) = 0;
    virtual void SetError(int code, const char* text) = 0;
    virtual int GetErrorCode();
    virtual std::string GetErrorText();

    // A disconnect cancels the link's waits before it closes the link: a busy wait or
    // read in progress on another thread ends at once, and every later one fails at
    // once, until the next OpenPort allows them again. Any thread may call these; a
    // cancel and an allow at once leave the waits as the one that ends last left them.
    void CancelWaits();
    void AllowWaits();
    // Reads the flag alone, without the lock: a check between reads costs no system
    // call.
    bool WaitsCancelled() const { return cancelled_; }
    // Sleeps ms, or less when the waits are cancelled; false when they are. Without the
    // event nothing wakes the sleep: a cancel before it skips it, one during it is
    // reported after it.
    bool PauseUnlessCancelled(unsigned ms);

    // True when the last Transact failed before anything went out (a command this
    // link cannot frame): the link itself is fine. Set by the transaction.
    bool LastTransactUnsent() const { return unsent_; }
    void SetTransactUnsent(bool unsent) { unsent_ = unsent; }

protected:
    CTransport();
    ~CTransport();
    CTransport(const CTransport&) = delete;
    CTransport& operator=(const CTransport&) = delete;

    // The links' SetError store through here, so a getter on another thread never
    // sees a half-written text.
    void StoreError(int code, std::string text);

    // Written by StoreError; read by the two getters; both under errorLock_.
    int errorCode_ = 0;
    std::string errorText_;
    CriticalSection errorLock_;

    // Set while waits are cancelled: the flag for the checks between reads, the
    // manual-reset event for the waits that block. CancelWaits and AllowWaits change
    // the pair under cancelLock_, so once either returns the two say the same, however
    // a cancel and an allow on two threads interleave. CancelWaits sets the flag before
    // the event, so a wait the event ends finds the flag set unless the waits have been
    // allowed again since. The event is null when it could not be made, and then the
    // flag alone says it.
    std::atomic<bool> cancelled_{false};
    HANDLE cancelEvent_;
    CriticalSection cancelLock_;
    std::atomic<bool> unsent_{false};
};
