// The raw packet exchange behind ExecuteBinary. Callers hold the port lock; the
// transaction lock keeps the unlocked exports' commands from landing between the
// packet and its answer.
#include "control/instrument.h"

int CInstrument::ExchangePacket(const char* payload, int length, std::string& received, unsigned timeoutMs) {
    CriticalSectionLock exchange(transactionLock_);
    CTransport* link = links.current.load();
    received.clear();
    if (!link->SendPacket(payload, length)) return 0;
    return link->RecvPacket(received, timeoutMs);
}
