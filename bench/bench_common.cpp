/*
 * Supplies the clocks for the benchmarks and the set-up for those that drive the real DLL.
 * SimDriver::Start brings up the simulator first, then writes the connection setting, and loads
 * the DLL last. A failure at either end prints its reason and returns false.
 */
#include "bench_common.h"

#include <cstdio>

namespace bench {

double NowMs() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

double ProcessCpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k{{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u{{user.dwLowDateTime, user.dwHighDateTime}};
    // File times count units of 100 ns, so 10000 of them make a millisecond.
    return static_cast<double>(k.QuadPart + u.QuadPart) / 10000.0;
}

bool SimDriver::Start(int comPort, const std::string& folderName) {
    std::string error;
    if (!sim_.Start(comPort, error)) {
        std::printf("simulator: %s\n", error.c_str());
        return false;
    }
    const std::string root = MakeTempFolder(folderName.c_str());
    const std::string data = root + "\\data";
    CreateDirectoryA(data.c_str(), nullptr);
    // Written before the load, so the setting is in place when the DLL starts.
    WritePrivateProfileStringA("Options", "Connection", ("COM" + std::to_string(comPort) + " Dize").c_str(),
                               (data + "\\Zu47VE+ZUZ.ini").c_str());
    dll_ = std::make_unique<DllSandbox>(root + "\\host", "[Data]\r\nPath=" + data + "\r\n[Options]\r\n");
    if (!dll_->Load()) {
        std::printf("cannot load the driver\n");
        return false;
    }
    return true;
}

}  // namespace bench
