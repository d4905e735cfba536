// Console host: loads the driver DLL the way a colour-measurement application does,
// connects to the instrument, reports who it is, calibrates it step by step, measures,
// takes a measurement triggered on the instrument and prints both spectra.
//
//   spectro_console [--dll <path>] [--connection <value>] [--control <port>]
//
// The connection value is what the driver's Connection_Method setting takes: "USB",
// a paired Bluetooth device's name, or a serial port as "COM<n> Dize". Without one
// the setting stored in the driver's settings file is used. --control names the TCP
// port of the simulator's control channel on 127.0.0.1, through which the console
// pulls the instrument's trigger; without it the triggered measurement waits for a
// person to pull it.
#include <windows.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_library.h"
#include "sim_control.h"

namespace {

using TextFn = const char* (*)();
using IntFn = int (*)();
using TextInFn = const char* (*)(const char*);
using IntInFn = int (*)(int);
using NameFn = const char* (*)(int);
using DataFn = float (*)(int, int);
using SetFn = int (*)(const char*, const char*);
using SendFn = const char* (*)(const char*, int);
using CodeFn = int (*)(const char*);
using ModelFn = void (*)(char*);

// How long one calibration step, the triggered measurement and a control request may
// take, and how often the console looks again meanwhile.
constexpr DWORD kStepTimeoutMs = 60000;
constexpr DWORD kTriggerTimeoutMs = 60000;
constexpr DWORD kManualTriggerTimeoutMs = 120000;
constexpr int kControlTimeoutMs = 5000;
constexpr DWORD kPollMs = 100;

// A returned text, or "" for a null pointer.
const char* Text(const char* text) { return text ? text : ""; }

struct Driver {
    TextFn version, errorText, serial, attributes, calSteps, calMode;
    IntFn connect, disconnect, connected, errorCode, sets, measure, dataReady, calProgress, wavelengths;
    TextInFn option, settingOptions;
    CodeFn calibrateStep;
    IntInFn wavelength;
    NameFn setName;
    DataFn data;
    SetFn setOption;
    SendFn send;
    CodeFn setConfiguration;
    ModelFn model;

    explicit Driver(const DriverLibrary& d)
        : version(d.Get<TextFn>("GetInterfaceVersion")),
          errorText(d.Get<TextFn>("GetLastErrorString")),
          serial(d.Get<TextFn>("GetSerialNum")),
          attributes(d.Get<TextFn>("GetMeasAttributes")),
          calSteps(d.Get<TextFn>("GetCalSteps")),
          calMode(d.Get<TextFn>("GetCalMode")),
          connect(d.Get<IntFn>("Connect")),
          disconnect(d.Get<IntFn>("Disconnect")),
          connected(d.Get<IntFn>("IsConnected")),
          errorCode(d.Get<IntFn>("GetLastErrorCode")),
          sets(d.Get<IntFn>("GetSpectralSetCount")),
          measure(d.Get<IntFn>("Measure")),
          dataReady(d.Get<IntFn>("IsDataReady")),
          calProgress(d.Get<IntFn>("GetCalProgress")),
          wavelengths(d.Get<IntFn>("GetWavelengthCount")),
          option(d.Get<TextInFn>("GetOption")),
          settingOptions(d.Get<TextInFn>("GetSettingOptions")),
          calibrateStep(d.Get<CodeFn>("CalibrateStep")),
          wavelength(d.Get<IntInFn>("GetWavelengthValue")),
          setName(d.Get<NameFn>("GetSpectralSetName")),
          data(d.Get<DataFn>("GetSpectralData")),
          setOption(d.Get<SetFn>("SetOption")),
          send(d.Get<SendFn>("SendCommand")),
          setConfiguration(d.Get<CodeFn>("SetConfiguration")),
          model(d.Get<ModelFn>("Instrument_GetModel")) {}

    bool Complete() const {
        return version && errorText && serial && attributes && calSteps && calMode && connect && disconnect &&
               connected && errorCode && sets && measure && dataReady && calProgress && wavelengths && option &&
               settingOptions && calibrateStep && wavelength && setName && data && setOption && send &&
               setConfiguration && model;
    }
};

void PrintDriverError(const Driver& driver, const std::string& what) {
    fprintf(stderr, "%s failed: error %d: %s\n", what.c_str(), driver.errorCode(), Text(driver.errorText()));
}

// Calls done() every kPollMs until it holds or timeoutMs has passed; true when it held.
template <class Done>
bool WaitUntil(Done done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(kPollMs);
    }
}

// Four decimals with a decimal point, whatever numeric locale the driver or the
// process has set: the digits are made from integers, not by the C library's
// floating-point formatting.
std::string Fixed4(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e12) return "n/a";
    long long scaled = std::llround(std::fabs(value) * 10000.0);
    std::string fraction = std::to_string(scaled % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    return (value < 0 && scaled != 0 ? "-" : "") + std::to_string(scaled / 10000) + "." + fraction;
}

std::string Column(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// One row per wavelength: the wavelength in nm, then one column per spectral set.
void PrintSpectra(const Driver& driver, const char* title) {
    constexpr std::size_t kWidth = 12;
    const int sets = driver.sets();
    const int count = driver.wavelengths();
    printf("%s (%d sets, %d wavelengths)\n", title, sets, count);
    std::string header = Column("nm", kWidth);
    for (int set = 0; set < sets; ++set) header += Column(Text(driver.setName(set)), kWidth);
    printf("%s\n", header.c_str());
    for (int i = 0; i < count; ++i) {
        std::string row = Column(std::to_string(driver.wavelength(i)), kWidth);
        for (int set = 0; set < sets; ++set) row += Column(Fixed4(driver.data(set, i)), kWidth);
        printf("%s\n", row.c_str());
    }
}

std::vector<std::string> SplitSteps(const std::string& text) {
    std::vector<std::string> steps;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) steps.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return steps;
}

// Runs every step the driver names for this instrument, each to its end: a step may
// go on in the instrument after CalibrateStep returns, and GetCalProgress says 1
// until it has ended, then 0 or the instrument's error code.
bool CalibrateByStep(const Driver& driver) {
    const std::string steps = Text(driver.calSteps());
    printf("calibration mode:  %s\n", Text(driver.calMode()));
    printf("calibration steps: %s\n", steps.c_str());
    for (const std::string& step : SplitSteps(steps)) {
        if (!driver.calibrateStep(step.c_str())) {
            PrintDriverError(driver, "calibration step " + step);
            return false;
        }
        int progress = 1;
        if (!WaitUntil([&] { return (progress = driver.calProgress()) != 1; }, kStepTimeoutMs)) {
            fprintf(stderr, "calibration step %s did not end within %lu ms\n", step.c_str(),
                    static_cast<unsigned long>(kStepTimeoutMs));
            return false;
        }
        if (progress != 0) {
            PrintDriverError(driver, "calibration step " + step);
            return false;
        }
        printf("  step %-12s done\n", step.c_str());
    }
    return true;
}

// Pulls the trigger through the simulator's control channel, or asks a person to.
bool PullTrigger(int controlPort) {
    if (controlPort == 0) {
        printf("pull the instrument's trigger now (waiting %lu s)\n",
               static_cast<unsigned long>(kManualTriggerTimeoutMs / 1000));
        fflush(stdout);
        return true;
    }
    SimControl control;
    std::string answer;
    if (!control.Connect(controlPort) || !control.Request("trigger", answer, kControlTimeoutMs)) {
        fprintf(stderr, "trigger on control port %d failed: %s\n", controlPort, control.Error().c_str());
        return false;
    }
    if (answer != "OK") {
        fprintf(stderr, "trigger refused by the simulator: %s\n", answer.c_str());
        return false;
    }
    return true;
}

bool TriggeredMeasurement(const Driver& driver, int controlPort) {
    // Reading the last spectra cleared the ready flag, so only the new reading sets it.
    if (!PullTrigger(controlPort)) return false;
    const DWORD timeoutMs = controlPort ? kTriggerTimeoutMs : kManualTriggerTimeoutMs;
    if (!WaitUntil([&] { return driver.dataReady() != 0; }, timeoutMs)) {
        fprintf(stderr, "no triggered measurement within %lu ms (last error %d: %s)\n",
                static_cast<unsigned long>(timeoutMs), driver.errorCode(), Text(driver.errorText()));
        return false;
    }
    PrintSpectra(driver, "triggered measurement");
    return true;
}

// Everything between Connect and Disconnect.
bool RunSession(const Driver& driver, int controlPort) {
    char model[256] = {};
    driver.model(model);
    // The version reply: "version 0x0 <family> <model> <label> <firmware>".
    std::string version = Text(driver.send("version", 3000));
    printf("connected:         %d\n", driver.connected());
    printf("model:             %s\n", model);
    printf("version reply:     %s\n", version.c_str());
    printf("serial number:     %s\n", Text(driver.serial()));
    printf("aperture:          %s\n", Text(driver.option("Measurement_Area")));
    printf("transforms:        %s\n", Text(driver.settingOptions("Transform")));
    printf("spectral sets:     %d\n", driver.sets());
    printf("attributes:        %s\n", Text(driver.attributes()));

    if (!CalibrateByStep(driver)) return false;
    if (!driver.measure()) {
        PrintDriverError(driver, "Measure");
        return false;
    }
    PrintSpectra(driver, "measurement");
    return TriggeredMeasurement(driver, controlPort);
}

bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value <= 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = "Zu47VE+ZUZ.dll";
    const char* connection = nullptr;
    int controlPort = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dll") == 0 && i + 1 < argc) {
            path = argv[++i];
        } else if (std::strcmp(argv[i], "--connection") == 0 && i + 1 < argc) {
            connection = argv[++i];
        } else if (std::strcmp(argv[i], "--control") == 0 && i + 1 < argc && ParsePort(argv[i + 1], controlPort)) {
            ++i;
        } else {
            fprintf(stderr, "usage: %s [--dll <path>] [--connection <value>] [--control <port>]\n", argv[0]);
            return 2;
        }
    }

    DriverLibrary library(path);
    if (!library.Loaded()) {
        fprintf(stderr, "cannot load %s (error %lu)\n", path, GetLastError());
        return 1;
    }
    Driver driver(library);
    if (!driver.Complete()) {
        fprintf(stderr, "%s lacks the driver interface\n", path);
        return 1;
    }
    printf("interface version: %s\n", Text(driver.version()));

    // A console has nobody to click a message box away.
    driver.setConfiguration("HIDEUI");
    if (connection && !driver.setOption("Connection_Method", connection)) {
        PrintDriverError(driver, std::string("connection ") + connection);
        return 1;
    }
    printf("connection:        %s\n", Text(driver.option("Connection_Method")));
    if (!driver.connect()) {
        PrintDriverError(driver, "Connect");
        return 1;
    }

    bool ok = RunSession(driver, controlPort);
    if (!driver.disconnect() && ok) {
        PrintDriverError(driver, "Disconnect");
        ok = false;
    }
    printf("disconnected:      %d\n", driver.connected() == 0);
    fflush(stdout);
    return ok ? 0 : 1;
}
