// The system calls of the two USB links that need a USB device. The links make them
// only through these tables, whose entries are the real functions; tests of the
// static library swap entries for fakes (the DLL exports no way to reach them).
// Everything after the open (CreateFile, ReadFile, WriteFile, waits, CancelIo) stays
// real. Swap entries only while no link is open.
#pragma once

#include <windows.h>
#include <setupapi.h>
#include <winusb.h>

// The device search through SetupAPI.
struct SetupApiCalls {
    HDEVINFO(WINAPI* GetClassDevsW)(const GUID*, PCWSTR, HWND, DWORD);
    BOOL(WINAPI* EnumDeviceInfo)(HDEVINFO, DWORD, PSP_DEVINFO_DATA);
    BOOL(WINAPI* EnumDeviceInterfaces)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA);
    BOOL(WINAPI* GetDeviceInterfaceDetailW)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_W,
                                            DWORD, PDWORD, PSP_DEVINFO_DATA);
    BOOL(WINAPI* DestroyDeviceInfoList)(HDEVINFO);
};

// The WinUSB link's calls.
struct UsbwCalls {
    SetupApiCalls setup;
    BOOL(WINAPI* Initialize)(HANDLE, PWINUSB_INTERFACE_HANDLE);
    BOOL(WINAPI* Free)(WINUSB_INTERFACE_HANDLE);
    BOOL(WINAPI* SetPipePolicy)(WINUSB_INTERFACE_HANDLE, UCHAR, ULONG, ULONG, PVOID);
    BOOL(WINAPI* WritePipe)(WINUSB_INTERFACE_HANDLE, UCHAR, PUCHAR, ULONG, PULONG, LPOVERLAPPED);
    BOOL(WINAPI* ReadPipe)(WINUSB_INTERFACE_HANDLE, UCHAR, PUCHAR, ULONG, PULONG, LPOVERLAPPED);
    BOOL(WINAPI* AbortPipe)(WINUSB_INTERFACE_HANDLE, UCHAR);
    BOOL(WINAPI* GetOverlappedResult)(WINUSB_INTERFACE_HANDLE, LPOVERLAPPED, LPDWORD, BOOL);
};

// The kernel-driver link's calls: its controls go to the driver.
struct UsbqCalls {
    SetupApiCalls setup;
    BOOL(WINAPI* DeviceIoControl)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
};

UsbwCalls& UsbwApi();
UsbqCalls& UsbqApi();
SetupApiCalls RealSetupApi();
