// The single instrument object: everything the driver knows about the connected
// instrument. One global, built when the library loads and destroyed when it unloads;
// every export and the status thread work on it.
//
// Threads and locks:
// - Members that talk to the instrument, and the identity texts, are used with the
//   port lock held (its first member), by the locking exports and the status thread.
// - Every exchange also holds `transactionLock_` for its whole command and reply, so
//   the few exports that send without the port lock never interleave with the poll.
// - Flags that host threads read without the port lock are atomics; the spectral
//   buffer has its own lock so a host never reads a half-written spectrum.
//
// The state is grouped by concern into the structs below, each with the file that
// keeps it; the operations follow in sections by the file that implements them.
#pragma once

#include <windows.h>

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "control/command_reply.h"
#include "control/sample_record.h"
#include "control/stop_event.h"
#include "base/critical_section.h"
#include "control/port_lock.h"
#include "link/bluetooth.h"
#include "link/usbq.h"
#include "link/usbw.h"

// Measured values: 3 rows of 45 floats, one row per spectral set; the first 31 places
// of a row hold 400 to 700 nm in 10 nm steps.
struct SpectralBuffer {
    static constexpr int kRows = 3;
    static constexpr int kSlots = 45;
    float values[kRows][kSlots] = {};
};

// Who the connected instrument is: read at connect (control/connect.cpp), reported
// by control/identity.cpp. Used with the port lock held.
struct IdentityState {
    std::string reportedModel;
    std::string serialNumber;
    std::string modelSuffix;
    int firmwareBuild = 0;
    float firmwareVersion = 0.0f;
    std::string firmwareVersionText;
    std::string aperture = "Unknown";
    std::string profilingStatus;
    std::string profilingExpiration;
    std::string profilingCreation;
    std::string instrumentName;
    std::string bluetoothPermission;

    void Reset() { *this = IdentityState(); }
};

// The instrument's settings as the driver last read or chose them
// (control/configuration.cpp, control/status_refresh.cpp, control/settings.cpp).
struct SettingsState {
    std::string selectedTransform = "OFF";
    std::string transformList = "OFF";
    std::string metamerismPair1;
    std::string metamerismPair2;
    // 'B' no profile, 'X' profiling off, 'E' expired, 'N' on, 0 before the first refresh.
    std::atomic<char> profilingState{0};

    void Reset() {
        selectedTransform = "OFF";
        transformList = "OFF";
        metamerismPair1.clear();
        metamerismPair2.clear();
        profilingState = 0;
    }
};

// Calibration and the UV lamp (control/calibration.cpp; the status poll ends a
// pending step and clears the calibrated flag).
struct CalibrationState {
    std::atomic<int> calibrated{0};
    std::atomic<int> stepPending{0};
    std::string stepPollCommand;
    std::atomic<unsigned> lastFlashTime{0};
    unsigned flashInterval = 2500;

    void Reset() {
        calibrated = 0;
        stepPending = 0;
        stepPollCommand.clear();
        lastFlashTime = 0;
        flashInterval = 2500;
    }
};

// The spectral buffer and its flags (control/measure.cpp). The buffer is allocated
// with the instrument object and freed by its destructor; writers hold the port
// lock, host reads take only `spectralLock`.
struct MeasurementState {
    SpectralBuffer* spectral = nullptr;
    CriticalSection spectralLock;
    std::atomic<int> dataReady{0};
    int angleCount = 0;  // the profile's, copied by LoadModelProfile

    // Zeroes the buffer and the flag; the angle count stays the profile's.
    void Reset() {
        CriticalSectionLock lock(spectralLock);
        if (spectral) *spectral = SpectralBuffer();
        dataReady = 0;
    }
};

// The stored sample read back last (control/samples.cpp): written under the port
// lock, read by the sample getters without it.
struct SampleState {
    SampleRecord record;

    void Reset() { record.Clear(); }
};

// The job queue's state.
struct JobState {
    int onlyProjects = 0;  // the jobs of the current transmission are all projects

    void Reset() { onlyProjects = 0; }
};

// The links, the current one, and the status thread (link/, control/connect.cpp,
// control/status_thread.cpp). No Reset: a connection ends with Disconnect, which
// closes the link and stops the thread.
struct LinkState {
    USBW usbw;
    USBQ usbq;
    CBluetooth bluetooth;
    // The link every command goes over; never null. Chosen by OpenLink under the port
    // lock, read by any thread (IsConnected, Disconnect) without it.
    std::atomic<CTransport*> current{&usbw};

    std::atomic<int> polling{1};  // the status thread polls; STOP_POLL and START_POLL switch it
    std::atomic<int> stopFlag{0};
    HANDLE statusThread = nullptr;
    DWORD statusThreadId = 0;
    // Cleared by the status thread as its very last act, so a waiter under the loader
    // lock (where the thread's handle can never become signalled) still sees it end.
    std::atomic<int> statusThreadRunning{0};

    LinkState() = default;
    LinkState(const LinkState&) = delete;
    LinkState& operator=(const LinkState&) = delete;
};

// Fixed lookups: filled by the constructor (the angle map by LoadModelProfile) and
// only read afterwards.
struct LookupMaps {
    std::map<std::string, unsigned char> angleMap;
    std::map<std::string, unsigned char> illumObsMap;
    std::map<std::string, std::string> toleranceKindMap;
    std::map<std::string, int> settingKeyMap;
};

class CInstrument {
public:
    CInstrument();
    ~CInstrument();
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    // Must stay the first member: it exists before and after everything it guards.
    PortMutex portLock;

    // The state, one group per concern; Reset gives a group its values after
    // construction (the links and the maps have none). New subsystems add a group of
    // their own here.
    IdentityState identity;
    SettingsState settings;
    CalibrationState calibration;
    MeasurementState measurement;
    JobState jobs;
    SampleState samples;
    LinkState links;
    LookupMaps maps;

    // The texts host threads read without the port lock (identity.aperture,
    // settings.transformList, settings.selectedTransform) are written and copied only
    // under this lock, which nothing holds across a command: Disconnect resets them
    // from any thread while connect or the refresh may be replacing them.
    std::string SharedText(const std::string& text);
    void SetSharedText(std::string& text, std::string value);

    // ---- model profile and shared texts (control/instrument.cpp) ----
    void LoadModelProfile();

    // ---- command transaction (control/command.cpp) ----
    // Sends one command and waits for its reply. Returns the reply's status (0 is
    // success) or, when the exchange itself failed, the link's non-zero error code
    // (the instrument is then disconnected).
    int RunCommand(const char* command, std::string& reply, unsigned timeoutMs, int binaryLength = 0);
    // True when this thread's last RunCommand failed on the link: its result is then
    // the link's code, which may equal an instrument status (a system code 5 is no
    // "busy"), so callers that test statuses ask this first.
    static bool LastCommandFailedOnLink();
    static int ParseStatusCode(const std::string& reply);
    const char* SendCommand(const char* command, int timeoutMs);
    int SetScreen(const char* name);
    int SetNormalMode();
    // One raw packet out and the next one in over the current link, with no command
    // grammar, status or busy polling, held whole against other exchanges. 0 with the
    // link's reason left in it; unlike RunCommand a failure does not disconnect.
    int ExchangePacket(const char* payload, int length, std::string& received, unsigned timeoutMs);

    // ---- connection (control/connect.cpp) ----
    // Connect runs under the port lock; Disconnect takes none and may run on any
    // thread, the status thread included (it never waits for the thread it runs on);
    // IsConnected takes none.
    int OpenLink();
    int Connect();
    int IdentifyInstrument();
    int Disconnect();
    int IsConnected();
    // The wall clock by which identification judges the profiling dates; null is the
    // system's. Tests set their own.
    std::time_t (*identificationClock)() = nullptr;

    // ---- status thread (control/status_thread.cpp) ----
    // Starts the thread; false when it could not be started.
    bool StartStatusThread();
    // Asks the thread to end and, on any other thread, waits until it has left the
    // driver's code (not at process exit, when it is already gone). Every wait the
    // thread makes ends on the stop event or on the cancelled link, so this is short.
    // On the thread itself it only asks: the handle stays for the host's join.
    void StopStatusThread();
    // True on a status thread, also one that has ended its own connection.
    static bool OnStatusThread();
    // One poll of the instrument, as the status thread and guided calibration run it.
    void PollStatus();

    // ---- measurement and spectral data (control/measure.cpp) ----
    // Writers (the measurement and the poll's fetch) hold the port lock; host reads
    // take only `spectralLock`. A row is replaced whole under that lock, and the
    // data-ready flag rises only after the last row is in.
    int Measure();
    // Zeroes the first 31 values of each row of the model's spectral sets.
    void ClearSpectralRows();
    void WaitLampInterval();
    int GetMeasData();
    // Clears the data-ready flag. The set is clamped; an index outside the row gives 0.
    float GetSpectralData(int set, int index);
    int IsDataReady();
    int GetSpectralSetCount();
    const char* GetSpectralSetName(int set);
    int GetWavelengthCount();
    int GetWavelengthValue(int index);

    // ---- identity queries and service record (control/identity.cpp) ----
    const char* GetSerialNum();
    const char* GetMeasAttributes();
    // Appends one line to the service record named in the user's registry.
    void WriteServiceRecord();

    // ---- calibration (control/calibration.cpp) ----
    // The step operations; 1 when the step succeeded or goes on in the instrument.
    int WhiteCal();
    int BlackCal();
    int UVCal();
    int VerifyUV();
    // 0 calibrated, 1 not, 2 or 4 for the instrument's "needs calibration" statuses, -1 failure.
    int GetCalStatus();
    // Send without the port lock; each exchange is still whole (transaction lock).
    const char* GetCalMode();
    const char* GetCalSteps();
    int AbortCalibration();
    // Takes the port lock itself.
    int CalibrateStep(const char* step);
    int GetCalProgress();
    // The guided calibration with the driver's own prompts.
    int Calibrate();

    // ---- configuration and settings (control/configuration.cpp,
    //      control/status_refresh.cpp, control/settings.cpp) ----
    // Callers hold the port lock, except GetAvailableSettings, GetSettingOptions and
    // GetOption, which read the stored code from the settings file and take no lock.
    // The stored configuration code, in a static buffer valid until the next call.
    const char* GetConfiguration();
    // Merges and stores `code` (null: the stored code) and sends the items that differ;
    // also takes the keywords HIDEUI, SHOWUI, STOP_POLL, START_POLL. 0 when a command failed.
    int SetConfiguration(const char* code);
    // Reads the instrument's parameters into the driver and the stored code; `full` 0
    // is the short form run at connect. 0 when not connected or a command failed.
    int UpdateInsrumentStatus(int full);
    // The configuration dialog, then its choices to the instrument. 0 when cancelled
    // or a command failed.
    int Configure();
    const char* GetAvailableSettings();
    const char* GetSettingOptions(const char* setting);
    const char* GetOption(const char* setting);
    // The connection setting as GetOption gives it, read afresh ("USB" on models
    // without a choice).
    std::string ConnectionMethod();
    // The reading and measurement modes as GetOption gives them (MeasurementMode: null
    // on models without it), without GetOption's returned text: that is the host's,
    // and another thread may be reading or rewriting it.
    const char* ReadingMode();
    const char* MeasurementMode();
    int SetOption(const char* setting, const char* value);
    // Every setting back to its default, and a usable colour space. 0 when its steps
    // ran, 1 when an instrument command stopped it.
    int ApplyDefaultSettings(const char* unused);
    // One command of these operations (3000 ms): returns its status; `payload`, when
    // given, receives the reply's payload on success and an empty text otherwise.
    int RunSettingCommand(const std::string& command, std::string* payload = nullptr);
    // "Param Get <name>"; on success `value` is the number at the start of the payload.
    int ParamGet(const char* name, int& value);

    // ---- offline mode (control/offline_mode.cpp) ----
    // Lets the instrument choose standards and store samples on its own, and shows
    // its jobs screen (measure screen when it takes no jobs or got only projects).
    int SetOfflineMode();

    // ---- stored samples (control/samples.cpp) ----
    // GetSampleCount and SetCurrentSample run under the port lock; the getters read
    // the record without it (a host reading while another thread refills it may see
    // a record being filled, never freed memory).
    // The number of stored samples; 0 also when the instrument could not answer.
    int GetSampleCount();
    // The same, telling a failed query (its status or link error, not 0) from no samples.
    int ReadSampleCount(int& count);
    // Reads sample `index` (from 1) into the record; 0 for an index below 1, with the
    // record left as it was.
    int SetCurrentSample(int index);
    int ReadSampleData(int index);
    const SampleRecord& CurrentSample() const { return samples.record; }
    int GetSampleTagCount() const { return samples.record.tagCount; }
    // Tag `index` (0 to 5); an empty text beyond the tag count.
    const char* GetSampleTag(int index) const;
    // -1.0 for a set the sample does not have; 0.0 outside the row.
    float GetSampleData(int set, int index) const;
    const char* GetSampleReference() const { return samples.record.standardGuid; }
    const char* GetSampleStandardName() const { return samples.record.standardName; }
    // Year, month, day, hour, minute, second, copied into one static array per call.
    int* GetSampleDateTime() const;
    const char* GetSampleGroup() const { return samples.record.group; }
    const char* GetSampleAttributes() const { return samples.record.attributes; }

private:
    CriticalSection sharedTextLock_;  // see SharedText
    static DWORD WINAPI StatusThreadMain(void* self);
    void StatusThreadLoop(unsigned generation);
    // True when the thread of this generation should end: the stop flag, or a newer
    // thread has been started since (a thread that disconnected itself may still be
    // winding down when the host connects again).
    bool StatusThreadStopping(unsigned generation) const;
    // Set with the stop flag, so the thread's waits end at once instead of at their limit.
    StopEvent statusStop_;
    StopEvent statusStarted_;  // set by a new status thread as its first act
    StopEvent statusEnded_;    // set by a status thread as its last act
    std::atomic<unsigned> statusGeneration_{0};
    int RunCalStep(int stepIndex);
    int GuidedStepFailed(const std::string& restoreScreen);
    void RestoreScreen(const std::string& screen);

    CriticalSection transactionLock_;

    // control/connect.cpp: the failure path of Connect, and its preparation steps.
    int ConnectFailed();
    // Disconnect with a step pending: ends every wait of an exchange in progress and
    // the status thread, so the abort that follows gets the link at once.
    void InterruptExchanges();
    int PrepareInstrument();
    std::string UsbPortText() const;
    // Serialises disconnects; the status thread only tries it, so it never waits for
    // a host thread that is waiting for it.
    std::recursive_mutex disconnectLock_;
};


extern CInstrument g_instrument;
