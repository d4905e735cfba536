// The system calls of the Bluetooth link that need a radio or a paired device. The
// link makes them only through this table, whose entries are the real functions;
// tests of the static library swap entries for fakes. The DLL exports no way to
// reach it. Entries are read at each use, so swap them only while no link is open.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <ws2bth.h>
#include <bluetoothapis.h>

struct BluetoothCalls {
    HBLUETOOTH_DEVICE_FIND(WINAPI* FindFirstDevice)(BLUETOOTH_DEVICE_SEARCH_PARAMS*, BLUETOOTH_DEVICE_INFO*);
    BOOL(WINAPI* FindNextDevice)(HBLUETOOTH_DEVICE_FIND, BLUETOOTH_DEVICE_INFO*);
    BOOL(WINAPI* FindDeviceClose)(HBLUETOOTH_DEVICE_FIND);
    SOCKET(WSAAPI* Socket)(int, int, int);
    int(WSAAPI* Connect)(SOCKET, const sockaddr*, int);
    // The connect worker's start, so the failure to start one can be tried.
    HANDLE(WINAPI* CreateThread)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
};

BluetoothCalls& BluetoothApi();
