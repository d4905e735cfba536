#include "link/transport.h"

#include <utility>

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
