// Measurement and spectral data: "Meas", the fetch of every spectral set with
// "Meas Get", the UV lamp interval, and the host's reads of the buffer.
//
// Threads: Measure and GetMeasData run with the port lock held (an export or the
// status poll). GetSpectralData and IsDataReady run on any host thread without it;
// they take only `spectralLock`, under which every write of the buffer happens.
#include <windows.h>

#include <cstdio>

#include "control/instrument.h"
#include "control/instrument_status.h"
#include "control/model_profile.h"
#include "control/reflectance_reply.h"
#include "base/error_codes.h"
#include "base/log.h"

namespace {

constexpr unsigned kMeasTimeoutMs = 3000;
constexpr DWORD kNeedsCalibrationPauseMs = 500;


int ProfileAngleCount() {
    int n = g_modelProfile.angleCount;
    if (n < 0) return 0;
    return n < SpectralBuffer::kRows ? n : SpectralBuffer::kRows;
}

}  // namespace

void CInstrument::ClearSpectralRows() {
    CriticalSectionLock lock(measurement.spectralLock);
    for (int row = 0; row < ProfileAngleCount(); ++row)
        for (int i = 0; i < kWavelengthCount; ++i) measurement.spectral->values[row][i] = 0.0f;
}

int CInstrument::Measure() {
    // The old values are about to go: a host must not read the zeros as ready data.
    measurement.dataReady = 0;
    ClearSpectralRows();
    WaitLampInterval();
    std::string reply;
    int status = RunCommand("Meas", reply, kMeasTimeoutMs);
    if (status == 0) {
        if (!GetMeasData()) return 0;
        measurement.dataReady = 1;
        return 1;
    }
    if (LastCommandFailedOnLink()) return 0;
    if (status::NeedsCalibration(status)) {
        LogError(err::kNeedsCalibration, errtext::kNeedsCalibration);
        Sleep(kNeedsCalibrationPauseMs);
    } else if (status == status::kNotReady) {
        Sleep(kNeedsCalibrationPauseMs);
    }
    return 0;
}

void CInstrument::WaitLampInterval() {
    if (!ModelHasUv(g_modelProfile.modelCode)) return;
    const char* mode = MeasurementMode();
    if (!mode || mode[0] != 'U' || mode[1] != 'V') return;
    // Unsigned difference: a wrap of the tick count does no harm.
    DWORD since = GetTickCount() - calibration.lastFlashTime;
    if (since < calibration.flashInterval) Sleep(calibration.flashInterval - since);
}

int CInstrument::GetMeasData() {
    for (int set = 0; set < ProfileAngleCount(); ++set) {
        const char* name = SpectralSetName(set);
        char command[64];
        std::snprintf(command, sizeof command, "Meas Get %s", name);
        std::string reply;
        if (RunCommand(command, reply, kMeasTimeoutMs) != 0) return 0;

        float values[kWavelengthCount] = {};
        int read = ParseSpectralValues(reply, values, kWavelengthCount);
        {
            // The row goes in whole, so a host reading meanwhile sees the old or the
            // new row, never a mix; a short reply still leaves what it gave.
            CriticalSectionLock lock(measurement.spectralLock);
            for (int i = 0; i < read; ++i) measurement.spectral->values[set][i] = values[i];
        }
        if (read < kWavelengthCount) {
            char text[160];
            std::snprintf(text, sizeof text, errtext::kMeasDataShort, name, read);
            LogError(err::kMeasDataShort, text);
            return 0;
        }
    }
    if (ModelHasUv(g_modelProfile.modelCode)) calibration.lastFlashTime = GetTickCount();
    calibration.calibrated = GetCalStatus() == 0 ? 1 : 0;
    return 1;
}

float CInstrument::GetSpectralData(int set, int index) {
    measurement.dataReady = 0;
    int sets = ProfileAngleCount();
    if (sets == 0) return 0.0f;
    if (set < 0) set = 0;
    if (set >= sets) set = sets - 1;
    if (index < 0 || index >= kWavelengthCount) return 0.0f;
    CriticalSectionLock lock(measurement.spectralLock);
    return measurement.spectral->values[set][index];
}

int CInstrument::IsDataReady() { return measurement.dataReady; }

int CInstrument::GetSpectralSetCount() { return measurement.angleCount; }

const char* CInstrument::GetSpectralSetName(int set) { return SpectralSetName(set); }

int CInstrument::GetWavelengthCount() { return kWavelengthCount; }

int CInstrument::GetWavelengthValue(int index) {
    if (index < 0 || index >= kWavelengthCount) return 0;
    return kFirstWavelength + kWavelengthStep * index;
}
