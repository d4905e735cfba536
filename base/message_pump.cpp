#include "base/message_pump.h"

#include <windows.h>

int PumpMessages() { return PumpMessageRange(0, 0); }

// PeekMessageW reads the range 0 to 0 as "every message".
int PumpMessageRange(unsigned first, unsigned last) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, first, last, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 1;
}
