// The search of both USB links: present devices of the USB device interface class
// whose lower-cased device path holds the filter after its first character.
#pragma once

#include <string>
#include <vector>

#include "link/usb_api.h"

// {A5DCBF10-6530-11D2-901F-00C04FB951ED}
extern const GUID kUsbDeviceInterface;

// The WinUSB link's search: the first interface of each device, in device order;
// failures are logged and the device skipped.
void FindUsbDevicePaths(const SetupApiCalls& api, const std::string& filter, std::vector<std::wstring>& paths);

// The kernel-driver link's search: every interface of the class by index; nothing
// is logged. Paths come back as narrow texts, for CreateFileA.
void FindUsbqDevicePaths(const SetupApiCalls& api, const std::string& filter, std::vector<std::string>& paths);
