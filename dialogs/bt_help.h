// The Bluetooth pairing help: a modal dialog whose one control, a read-only rich-edit
// box, shows the formatted help text carried in the driver's resources and keeps
// 5 pixels inside the dialog's edges when it is resized.
#pragma once

#include <windows.h>

class BTHelp {
public:
    // Loads the system's rich-edit library, which the template's control needs.
    explicit BTHelp(HWND parent);

    // Runs the dialog modally; the result tells nothing the caller uses.
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void OnSize(int width, int height);

    HWND parent_;
    HWND window_ = nullptr;
    HWND text_ = nullptr;
};
