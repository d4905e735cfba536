#include "link/transport.h"

#include <utility>

CTransport::CTransport() : cancelEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CTransport::~CTransport() {
    if (cancelEvent_ != nullptr) CloseHandle(cancelEvent_);
}

void CTransport::CancelWaits() {
    CriticalSectionLock lock(cancelLock_);
    cancelled_ = true;
    if (cancelEvent_ != nullptr) SetEvent(cancelEvent_);
}

void CTransport::AllowWaits() {
    CriticalSectionLock lock(cancelLock_);
    if (cancelEvent_ != nullptr) ResetEvent(cancelEvent_);
    cancelled_ = false;
}

bool CTransport::PauseUnlessCancelled(unsigned ms) {
    if (cancelEvent_ == nullptr) {
        if (cancelled_) return false;
        Sleep(ms);
        return !cancelled_;
    }
    return WaitForSingleObject(cancelEvent_, ms) != WAIT_OBJECT_0;
}

int CTransport::GetErrorCode() {
    CriticalSectionLock lock(errorLock_);
    return errorCode_;
}

std::string CTransport::GetErrorText() {
    CriticalSectionLock lock(errorLock_);
    return errorText_;
}

void CTransport::StoreError(int code, std::string text) {
    CriticalSectionLock lock(errorLock_);
    errorCode_ = code;
    errorText_ = std::move(text);
}
