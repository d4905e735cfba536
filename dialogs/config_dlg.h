// The driver's configuration dialog: a modal dialog on one of three templates in
// which the user edits what the configuration code carries, the connection, the
// allowed colour spaces and pairs, the result display, the transform and the
// metamerism pairs, and on the UV models the measurement mode and UV calibration.
//
// It runs on the thread that opened it, with that thread's locks held (the port lock
// inside Configure); every instrument command goes through the instrument object on
// that thread. Only the measurement mode and the UV calibration act at once; OK
// stores the rest (settings file and instrument object) for the caller to apply.
#pragma once

#include <windows.h>

#include <string>

#include "control/config_code.h"

class ConfigDlg {
public:
    ConfigDlg(int templateId, HWND parent);

    // IDOK or IDCANCEL; -1, with the last-error pair set, when the dialog could not be
    // created (no display, no template) or was confirmed but could not store all that
    // was chosen (the settings file cannot be written).
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Moves the bound values into the controls (save false) or out of them (true).
    void DoDataExchange(bool save);
    BOOL OnInitDialog();
    void OnCommand(int id, int notification);
    void OnOK();
    void OnCancel();

    void OnBluetoothHelp();
    void OnConnectionChange();
    void OnUvCalibrate();
    void OnMeasurementModeChange();
    void RebuildColorSpaceCombo();
    void RefillIllumObsCombos();

    void InitFullSettings(const ConfigItems& stored);
    // A settings write that failed is recorded as the settings calls record it (20500),
    // and the confirmed dialog then reports that its choices are not stored.
    void NoteWrite(bool written);
    void FillDeviceList();
    // A plain OK box owned by the dialog, under the application's caption.
    void ShowMessage(const wchar_t* text);

    struct RadioBinding {
        int firstId;
        int ConfigDlg::*value;
    };
    struct CommandBinding {
        int firstId;
        int lastId;
        int notification;
        void (ConfigDlg::*handler)();
    };
    static const RadioBinding kRadios[];
    static const CommandBinding kCommands[];

    int templateId_;
    HWND parent_;
    HWND window_ = nullptr;
    int model_ = 0;
    ConfigCode code_;  // the stored code read at start; the new one once OK has run
    bool stored_ = true;  // false once OK could not store a choice

    // Values exchanged with the controls.
    int trigger_ = 0;      // T
    int storage_ = 0;      // S
    int connection_ = 0;   // M: 0 USB, 1 Bluetooth
    int beeper_ = 0;       // B
    int power_ = 0;        // P
    int orientation_ = 0;  // H
    int profiling_ = 0;    // N
    int mode_ = 0;         // U

    // Items of the stored code that no bound control carries; OK keeps them where the
    // dialog offers no choice for them.
    int averaging_ = -1;   // A
    int colorSpace_ = -1;  // C
    int illumObs_ = -1;    // I
};
