// The kernel-driver link's code mapping. Its message table and the Bluetooth
// connect's result texts are kept with the other error texts (base/error_codes.h).
//
// No Windows header here: the native build tests this file.
#pragma once

// The code the kernel-driver link stores for a code it is given: the system's
// file-not-found becomes -4, the bus driver's range 0xE0000001-0xE0000013 becomes the
// host controller error, a pipe already bound reads as opened by another process.
int MapUsbqCode(int code);
