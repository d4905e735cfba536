// Console host: loads the driver DLL the way a colour-measurement application does
// and reports what the driver says about itself and its instrument.
#include <cstdio>

#include "driver_library.h"

namespace {

using TextFn = const char* (*)();
using IntFn = int (*)();

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "Zu47VE+ZUZ.dll";
    DriverLibrary driver(path);
    if (!driver.Loaded()) {
        fprintf(stderr, "cannot load %s (error %lu)\n", path, GetLastError());
        return 1;
    }
    auto version = driver.Get<TextFn>("GetInterfaceVersion");
    auto connected = driver.Get<IntFn>("IsConnected");
    auto maxJobs = driver.Get<IntFn>("GetMaxJobs");
    auto maxRefs = driver.Get<IntFn>("GetMaxReferences");
    auto sets = driver.Get<IntFn>("GetSpectralSetCount");
    auto code = driver.Get<IntFn>("GetLastErrorCode");
    auto text = driver.Get<TextFn>("GetLastErrorString");
    if (!version || !connected || !maxJobs || !maxRefs || !sets || !code || !text) {
        fprintf(stderr, "%s lacks the driver interface\n", path);
        return 1;
    }
    printf("interface version: %s\n", version());
    printf("connected:         %d\n", connected());
    printf("spectral sets:     %d\n", sets());
    printf("maximum jobs:      %d\n", maxJobs());
    printf("maximum standards: %d\n", maxRefs());
    printf("last error:        %d %s\n", code(), text());
    return 0;
}
