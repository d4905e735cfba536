/*
 * Compares codes as unsigned, since codes from 0xE0000000 up are negative as an int; codes outside
 * the mapping pass through unchanged.
 */
#include "link/link_codes.h"

#include "base/error_codes.h"

int MapUsbqCode(int code) {
    const unsigned u = static_cast<unsigned>(code);
    if (code == 2) return err::kUsbDeviceNotFound;
    if (u >= 0xE0000001u && u <= 0xE0000013u) return static_cast<int>(0xE1000002u);
    if (u == 0xE0001008u) return static_cast<int>(0xE0001021u);
    return code;
}
