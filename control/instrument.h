// The single instrument object: everything the driver knows about the connected
// instrument. One global, built when the library loads and destroyed when it unloads;
// every export and the status thread work on it.
//
// Locking: members that talk to the instrument or change its state are used with the
// port lock held (the lock's first member), except where a member says otherwise.
#pragma once

#include <string>

#include "host/port_lock.h"

class CInstrument {
public:
    CInstrument();
    ~CInstrument();
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    // Must stay the first member: it exists before and after everything it guards.
    PortMutex portLock;

    int angleCount = 0;

    void LoadModelProfile();
    int IsConnected();
    int Disconnect();
};

extern CInstrument g_instrument;
