// Connection exports.
#include "control/instrument.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

int Connect(void) {
    return WithPortLock(0, [] { return g_instrument.Connect(); });
}

// Takes no lock: a host must always be able to tear the connection down.
int Disconnect(void) { return g_instrument.Disconnect(); }

int IsConnected(void) { return g_instrument.IsConnected(); }

}  // extern "C"
