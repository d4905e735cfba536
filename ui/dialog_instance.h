// The object a dialog procedure works for: handed over as the lParam of
// WM_INITDIALOG (DialogBoxParam, CreateDialogParam), kept with the window and found
// again for every later message. Null for the few messages before WM_INITDIALOG.
#pragma once

#include <windows.h>

template <class Dialog>
Dialog* DialogInstance(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return reinterpret_cast<Dialog*>(lParam);
    }
    return reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
}
