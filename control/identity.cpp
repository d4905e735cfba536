// Who the connected instrument is: its serial number, its measurement attributes,
// and the service record that each complete identification appends to.
//
// Threads: everything here runs on a host thread with the port lock held.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "control/instrument.h"
#include "control/meas_attributes.h"
#include "control/model_profile.h"
#include "control/service_record_format.h"
#include "base/export_support.h"

namespace {

constexpr unsigned kIdentityTimeoutMs = 3000;
constexpr wchar_t kServiceKey[] = L"SOFTWARE\\Dudarid\\VuDUvidozi";
constexpr wchar_t kServiceValue[] = L"DeviceDataLogDir";
constexpr DWORD kFolderMaxChars = 259;

ReturnedText<128> g_serialText;
ReturnedText<1200> g_attributesText;

// The folder the service software names; false when it cannot be read.
bool ReadServiceFolder(std::string& folder) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kServiceKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    // Room for the longest folder and the terminator the registry stores with it, and
    // one more unit so that a value stored without a terminator is still ended here.
    wchar_t value[kFolderMaxChars + 2] = {};
    DWORD type = 0;
    DWORD bytes = (kFolderMaxChars + 1) * sizeof(wchar_t);
    LONG r = RegQueryValueExW(key, kServiceValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    value[bytes / sizeof(wchar_t)] = 0;
    if (value[0] == 0 || std::wcslen(value) > kFolderMaxChars) return false;
    char narrow[MAX_PATH * 2] = {};
    if (WideCharToMultiByte(CP_ACP, 0, value, -1, narrow, sizeof narrow, nullptr, nullptr) == 0) return false;
    folder = narrow;
    return true;
}

// In 64 bits: a record that grew past 2 GiB must still be measured, and so cut.
long long FileLength(FILE* file) {
    if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
    return _ftelli64(file);
}

// Keeps the newest whole lines within half the limit. The kept bytes go to a
// temporary file that then replaces the record in one step, so a failure at any
// point leaves the old file whole.
void TrimServiceRecord(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return;
    const long long length = FileLength(in);
    const long long keep = length < kServiceRecordKeep ? length : kServiceRecordKeep;
    std::string last(static_cast<std::size_t>(keep > 0 ? keep : 0), '\0');
    bool read = length >= 0 && _fseeki64(in, length - keep, SEEK_SET) == 0 &&
                std::fread(&last[0], 1, last.size(), in) == last.size();
    std::fclose(in);
    if (!read) return;

    std::string kept = ServiceRecordKeptTail(last);
    std::string temp = path + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return;
    bool written = std::fwrite(kept.data(), 1, kept.size(), out) == kept.size();
    written = std::fclose(out) == 0 && written;
    if (!written || !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        DeleteFileA(temp.c_str());
}

}  // namespace

const char* CInstrument::GetSerialNum() {
    g_serialText.Set(std::string());
    std::string reply;
    if (RunCommand("SerialNum Get Inst", reply, kIdentityTimeoutMs) != 0) return g_serialText.Get();
    return g_serialText.Set(ReplyPayload(reply));
}

const char* CInstrument::GetMeasAttributes() {
    MeasAttributeInputs in;
    in.modelString = g_modelProfile.modelString;
    in.serialNumber = identity.serialNumber;
    in.angleCount = measurement.angleCount;
    in.calibrated = calibration.calibrated != 0;
    in.aperture = SharedText(identity.aperture);
    in.configCode = GetConfiguration();
    in.profilingState = settings.profilingState;
    return g_attributesText.Set(FormatMeasAttributes(in));
}

void CInstrument::WriteServiceRecord() {
    std::string folder;
    if (!ReadServiceFolder(folder)) return;
    std::string path = folder + "\\ServiceData.csv";
    FILE* file = std::fopen(path.c_str(), "ab+");
    if (!file) return;

    ServiceRecordFields fields;
    fields.model = identity.reportedModel;
    fields.serialNumber = identity.serialNumber;
    fields.assetType = identity.modelSuffix;
    fields.instrumentName = identity.instrumentName;
    fields.firmwareVersion = identity.firmwareVersionText;
    fields.aperture = SharedText(identity.aperture);
    fields.bluetooth = identity.bluetoothPermission;
    fields.profilingStatus = identity.profilingStatus;
    fields.profilingCreated = identity.profilingCreation;
    fields.profilingExpiration = identity.profilingExpiration;
    std::string line = FormatServiceRecordLine(fields, std::time(nullptr));
    // Up to the first zero byte, as a narrow text.
    std::fwrite(line.c_str(), 1, std::strlen(line.c_str()), file);
    const long long length = FileLength(file);
    std::fclose(file);
    if (length > kServiceRecordLimit) TrimServiceRecord(path);
}
