// Connection exports.
#include "control/instrument.h"
#include "host/export_support.h"
#include "host/port_lock.h"
#include "include/spectro_driver.h"

extern "C" {

int Connect(void) {
    return WithPortLock(0, [] { return NotConnected(0); });
}

// Takes no lock: a host must always be able to tear the connection down.
int Disconnect(void) { return g_instrument.Disconnect(); }

int IsConnected(void) { return g_instrument.IsConnected(); }

}  // extern "C"
