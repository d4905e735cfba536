// The fixed code tables of the links: the USB kernel driver's code mapping and
// message table, and the texts of the Bluetooth connect's socket results.
//
// No Windows header here: the native build tests this file.
#pragma once

// The code the kernel-driver link stores for a code it is given: the system's
// file-not-found becomes -4, the bus driver's range 0xE0000001-0xE0000013 becomes the
// host controller error, a pipe already bound reads as opened by another process.
int MapUsbqCode(int code);

// The kernel-driver link's own text for a code, or null when its table has none.
const char* UsbqDriverMessage(int code);

// The text recorded for a failed Bluetooth connect's socket result.
const char* ConnectResultText(int result);
