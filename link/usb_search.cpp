/*
 * Lists the present USB interfaces whose path matches a filter, in two walks over a SetupAPI
 * device set. One goes device by device and logs what it cannot read; the other goes through the
 * interfaces by index in silence. Both read the path through the same helper, match on its narrow
 * form and release the set after the loop.
 */
#include "link/usb_search.h"

#include <cstring>
#include <cwctype>

#include "link/port_text.h"
#include "link/system_text.h"

const GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

SetupApiCalls RealSetupApi() {
    return SetupApiCalls{SetupDiGetClassDevsW, SetupDiEnumDeviceInfo, SetupDiEnumDeviceInterfaces,
                         SetupDiGetDeviceInterfaceDetailW, SetupDiDestroyDeviceInfoList};
}

namespace {

// The interface's device path, lower-cased; false when its detail cannot be read.
// The record is sized as the system asks, so no path is too long for it.
bool ReadLowerPath(const SetupApiCalls& api, HDEVINFO set, SP_DEVICE_INTERFACE_DATA& iface, std::wstring& path) {
    DWORD required = 0;
    // This call passes no buffer and is expected to fail; only the size it leaves in required
    // matters.
    api.GetDeviceInterfaceDetailW(set, &iface, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
    // The extra zeroed WCHAR lies beyond the size given to the system, so a path that filled the
    // record would still be terminated.
    std::vector<unsigned char> record(required + sizeof(WCHAR), 0);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(record.data());
    // SetupAPI wants the size of the fixed structure here, not of the whole record, and refuses
    // the call otherwise.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!api.GetDeviceInterfaceDetailW(set, &iface, detail, required, nullptr, nullptr)) return false;
    path.assign(detail->DevicePath);
    for (wchar_t& c : path) c = static_cast<wchar_t>(std::towlower(c));
    return true;
}

std::string Narrow(const std::wstring& text) {
    // Length -1 makes n count the terminating zero: an ASCII path of 3 characters gives n = 4, and
    // the resize below cuts the text back to 3.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], n, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(n - 1));
    return narrow;
}

SP_DEVICE_INTERFACE_DATA EmptyInterface() {
    SP_DEVICE_INTERFACE_DATA iface;
    std::memset(&iface, 0, sizeof iface);
    iface.cbSize = sizeof iface;
    return iface;
}

}  // namespace

void FindUsbDevicePaths(const SetupApiCalls& api, const std::string& filter, std::vector<std::wstring>& paths) {
    paths.clear();
    HDEVINFO set = api.GetClassDevsW(&kUsbDeviceInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        LogOsError(GetLastError());
        return;
    }
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA device;
        std::memset(&device, 0, sizeof device);
        device.cbSize = sizeof device;
        if (!api.EnumDeviceInfo(set, index, &device)) break;
        SP_DEVICE_INTERFACE_DATA iface = EmptyInterface();
        if (!api.EnumDeviceInterfaces(set, &device, &kUsbDeviceInterface, 0, &iface)) {
            LogOsError(GetLastError());
            continue;
        }
        std::wstring path;
        if (!ReadLowerPath(api, set, iface, path)) {
            LogOsError(GetLastError());
            continue;
        }
        // The match uses the narrow text, but the wide path is kept, since USBW opens it with
        // CreateFileW.
        if (UsbPathMatches(Narrow(path), filter)) paths.push_back(path);
    }
    api.DestroyDeviceInfoList(set);
}

void FindUsbqDevicePaths(const SetupApiCalls& api, const std::string& filter, std::vector<std::string>& paths) {
    paths.clear();
    HDEVINFO set = api.GetClassDevsW(&kUsbDeviceInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA iface = EmptyInterface();
        // With no device given, index counts the interfaces of the whole set, so a device with
        // several can appear more than once.
        if (!api.EnumDeviceInterfaces(set, nullptr, &kUsbDeviceInterface, index, &iface)) break;
        std::wstring path;
        if (!ReadLowerPath(api, set, iface, path)) continue;
        const std::string narrow = Narrow(path);
        if (UsbPathMatches(narrow, filter)) paths.push_back(narrow);
    }
    api.DestroyDeviceInfoList(set);
}
