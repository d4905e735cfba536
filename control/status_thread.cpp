// The status thread: about four times a second it asks the instrument whether a
// measurement was taken with its own trigger, whether it lost its calibration, or
// whether a calibration step the driver started has ended.
//
// Threads: the loop runs on the status thread; PollStatus also runs on the host's
// thread during guided calibration. The poll only tries the port lock, so it never
// blocks an export and is skipped while one runs. A link failure inside the poll
// disconnects on this thread (RunCommand), which sets the stop flag; the thread then
// ends without anyone waiting for it.
#include <windows.h>

#include "control/instrument.h"
#include "control/instrument_status.h"
#include "base/module_instance.h"

namespace {

struct StatusThreadStart {
    CInstrument* instrument;
    unsigned generation;
};

// How long Connect waits for a new thread to be running; thread start-up only waits
// for the loader, which a connecting host does not hold.
constexpr DWORD kStartWaitMs = 5000;

constexpr DWORD kCyclePauseMs = 250;
// How often a thread whose link reports not connected looks again. It sends nothing
// meanwhile; the stop event ends the wait at once.
constexpr DWORD kIdleCheckMs = 100;
constexpr unsigned kPollTimeoutMs = 3000;
constexpr DWORD kEndCheckMs = 1000;

thread_local bool t_statusThread = false;

}  // namespace

DWORD WINAPI CInstrument::StatusThreadMain(void* start) {
    auto* args = static_cast<StatusThreadStart*>(start);
    CInstrument* instrument = args->instrument;
    unsigned generation = args->generation;
    delete args;
    t_statusThread = true;
    instrument->statusStarted_.Set();
    instrument->StatusThreadLoop(generation);
    // Last act: from here on the thread touches nothing of the driver's. A newer
    // thread's running mark is not ours to clear.
    int mine = static_cast<int>(generation);
    instrument->links.statusThreadRunning.compare_exchange_strong(mine, 0);
    instrument->statusEnded_.Set();
    return 0;
}

bool CInstrument::OnStatusThread() { return t_statusThread; }

bool CInstrument::StatusThreadStopping(unsigned generation) const {
    return links.stopFlag != 0 || statusGeneration_ != generation;
}

void CInstrument::StatusThreadLoop(unsigned generation) {
    while (!StatusThreadStopping(generation)) {
        if (!IsConnected()) {
            statusStop_.Wait(kIdleCheckMs);
            continue;
        }
        // One wait for the whole pause: a stop request sets the event and ends it at
        // once, so the thread need not wake every few milliseconds to look.
        statusStop_.Wait(kCyclePauseMs);
        if (StatusThreadStopping(generation)) return;
        if (links.polling) PollStatus();
    }
}

bool CInstrument::StartStatusThread() {
    // A thread that ended its own connection is joined before the next one starts.
    if (links.statusThread) StopStatusThread();
    unsigned generation = ++statusGeneration_;
    // The running mark holds the generation (never 0), so a winding-down older thread
    // cannot clear the mark of this one.
    if (generation == 0) generation = ++statusGeneration_;
    links.stopFlag = 0;
    statusStop_.Reset();
    links.statusThreadRunning = static_cast<int>(generation);
    statusEnded_.Reset();
    // The new thread must be running the driver's code before Connect returns: a host
    // that unloads the library right away would otherwise leave a thread still
    // waiting to start, which would then run in unmapped code.
    statusStarted_.Reset();
    auto* start = new StatusThreadStart{this, generation};
    links.statusThread = CreateThread(nullptr, 0, StatusThreadMain, start, 0, &links.statusThreadId);
    if (!links.statusThread) {
        delete start;
        links.statusThreadRunning = 0;
        return false;
    }
    if (!statusStarted_.Wait(kStartWaitMs)) {
        // Not running yet: it ends at once whenever it does start.
        StopStatusThread();
        return false;
    }
    return true;
}

void CInstrument::StopStatusThread() {
    links.stopFlag = 1;
    statusStop_.Set();
    if (OnStatusThread()) return;
    if (!g_processExiting) {
        // No limit: returning earlier would let the host unload code the thread still
        // runs. The running flag is what the thread clears last; the slices only guard
        // against a wake-up lost between a thread's end and the next one's start.
        while (links.statusThreadRunning) statusEnded_.Wait(kEndCheckMs);
        // Outside the loader lock the handle also tells that the thread has left the
        // last instructions after the flag.
        if (links.statusThread && !g_libraryDetaching) WaitForSingleObject(links.statusThread, kEndCheckMs);
    }
    if (links.statusThread) CloseHandle(links.statusThread);
    links.statusThread = nullptr;
    links.statusThreadId = 0;
}

void CInstrument::PollStatus() {
    if (!TryLockPort()) return;
    std::string reply;
    if (calibration.stepPending) {
        // The step's poll command: written under the port lock, which this poll holds.
        std::string command = calibration.stepPollCommand;
        int status = RunCommand(command.c_str(), reply, kPollTimeoutMs);
        if (LastCommandFailedOnLink() || !status::KeepsStepPending(status)) {
            calibration.stepPending = 0;
            calibration.lastFlashTime = GetTickCount();
        }
    } else {
        int status = RunCommand("meas done?", reply, kPollTimeoutMs);
        // After a link failure the result is the link's code, not a status.
        const bool answered = !LastCommandFailedOnLink();
        if (answered && status == 0) {
            measurement.dataReady = 0;
            ClearSpectralRows();
            if (GetMeasData()) measurement.dataReady = 1;
        } else if (answered && status::MeansNotCalibrated(status)) {
            calibration.calibrated = 0;
        }
    }
    UnlockPort();
}
