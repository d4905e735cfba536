/* Driver interface of the Zu47VE+ZUZ spectrophotometer driver (Zu47VE+ZUZ.dll).
 *
 * Results: integer results are 1 for success and 0 for failure unless a count, number or
 * text is returned. Each export's comment gives its result and failure value; after a
 * failure GetLastErrorCode and GetLastErrorString give the reason. The pair is one for the
 * whole process, so read it right after the failing call.
 * Tags: "instrument" = talks to the instrument, so needs a Connect first (unless the comment
 * says what it does without one); "lock" = holds the driver's port lock for its whole run,
 * waiting up to 15 s for another thread's call to end; when that wait runs out the export
 * returns its failure value with 20497 "LockPort FAILED".
 * Threads: exports may be called from any thread; the port lock serialises the instrument
 * traffic (re-entrant for the thread that holds it) against the driver's status poll.
 * Returned texts are narrow, zero-terminated and belong to the driver: never free them. A
 * text marked constant never changes; any other may change with the next call of the same
 * export (from any thread) and with the calls its comment names; the last-error text stays
 * until the next error is recorded. Copy a text to keep it.
 * Loading: on the loading thread the driver calls OleInitialize, which nothing undoes, not
 * even unloading (the call fails and changes nothing on a thread already in a multithreaded
 * COM apartment), and SetThreadLocale with the user's interface language (SetLanguage sets
 * the calling thread's). It starts Windows Sockets 2.2 (cleaned up at unload), appends its
 * own folder to the process's Path unless Path already holds its text (case-sensitive, and
 * anywhere: a longer folder name that contains it counts as present), and sets LC_NUMERIC
 * to "usa" (a decimal point) in its C runtime, the system's msvcrt.dll, so a host on
 * msvcrt.dll sees that too.
 * Unloading: call Disconnect before FreeLibrary; it returns once the status thread has ended.
 */
#ifndef SPECTRO_DRIVER_H
#define SPECTRO_DRIVER_H

/* The spooler's header, which a full <windows.h> pulls in, defines AddJob as a macro
 * for its AddJobA/AddJobW. It is include-guarded, so taking it in here and dropping the
 * macro keeps AddJob the driver's export whether <windows.h> comes before this header
 * or after it. A host that wants the spooler's function calls AddJobA or AddJobW.
 * When <windows.h> is not in yet, <winsock2.h> comes first, as Windows Sockets 2 asks,
 * so the host may still include <winsock2.h> after this header. */
#ifdef _WIN32
#ifndef _WINDOWS_
#include <winsock2.h>
#endif
#include <windows.h>
#include <winspool.h>
#undef AddJob
#endif

#ifdef SPECTRO_BUILDING
#define SPECTRO_API
#elif defined(SPECTRO_IMPORT)
#define SPECTRO_API __declspec(dllimport)
#else
#define SPECTRO_API
#endif
#define SPECTRO_CALL

#ifdef __cplusplus
extern "C" {
#endif

/* Older interface, layered on the plain exports: "lock" here means the plain exports it calls take it. */
/* sets legacy mode and connects; on failure a box, the configuration dialog and one more try; 1 connected,
   or 0; instrument, lock */
SPECTRO_API int SPECTRO_CALL Instrument_Initialize(int unused);
/* as Measure, after a box and the guided calibration when uncalibrated; a box and 0 when not connected;
   instrument, lock */
SPECTRO_API int SPECTRO_CALL Instrument_Measure(void);
/* connects when needed, then Calibrate; 1, or 0; instrument, lock */
SPECTRO_API int SPECTRO_CALL Instrument_Calibrate(void);
SPECTRO_API int SPECTRO_CALL Instrument_Configure(void); /* as Configure */
/* when data is ready: set i, value j to rows[i * 45 + 6 + j], clearing the ready flag; else writes nothing;
   no instrument */
SPECTRO_API void SPECTRO_CALL Instrument_GetReflectances(float* rows);
/* writes the short configuration text, as "RBM  N-ADJ1"; buffer of 12 bytes; no instrument */
SPECTRO_API void SPECTRO_CALL Instrument_GetConfigString(char* buffer);
SPECTRO_API int SPECTRO_CALL Instrument_GetLoWavelength(void); /* 400 (nm) */
SPECTRO_API int SPECTRO_CALL Instrument_GetHiWavelength(void); /* 700 (nm) */
/* copies GetSerialNum's text, "" on failure; buffer of 128 bytes; instrument, lock */
SPECTRO_API void SPECTRO_CALL Instrument_GetSerialNo(char* buffer);
/* copies the model string "Zu47VE+ZUZ": 11 bytes with the terminator; no instrument */
SPECTRO_API void SPECTRO_CALL Instrument_GetModel(char* buffer);
SPECTRO_API int SPECTRO_CALL Instrument_IsReflectance(void); /* 1 */
/* SendCommand's reply copied whole into reply (no size check); 1 when not empty; a box and 0 when not
   connected; instrument, lock */
SPECTRO_API int SPECTRO_CALL Instrument_Send(const char* command, char* reply, int timeoutMs);
SPECTRO_API void SPECTRO_CALL Instrument_SetConfiguration(int a, int b, float c, int d); /* no effect */
SPECTRO_API int SPECTRO_CALL Instrument_IsDataAvailable(void); /* as IsDataReady */
/* as SetLanguage with the low 16 bits; 1 */
SPECTRO_API int SPECTRO_CALL Instrument_SetLanguage(int languageId);


/* Interface, errors and language. */
SPECTRO_API const char* SPECTRO_CALL GetInterfaceVersion(void); /* the constant "1.2" */
/* code of the last error (a command that succeeds sets it to 0); no instrument */
SPECTRO_API int SPECTRO_CALL GetLastErrorCode(void);
/* text of the last error, valid until the next one is recorded; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetLastErrorString(void);
/* language (Windows language id) of the driver's boxes and dialogs, also set as the calling thread's
   locale; always 1 */
SPECTRO_API int SPECTRO_CALL SetLanguage(unsigned short languageId);
SPECTRO_API void SPECTRO_CALL EnableSkin(int enable); /* no effect */

/* Connection. */
/* opens the link, identifies the instrument, starts the status poll; 1, or 0 (20488 wrong model); a box on
   failure while boxes are on (see SetConfiguration); rewrites GetSerialNum's and Execute's texts;
   instrument, lock */
SPECTRO_API int SPECTRO_CALL Connect(void);
/* closes the link and waits for the status thread to end; always 1; no lock */
SPECTRO_API int SPECTRO_CALL Disconnect(void);
SPECTRO_API int SPECTRO_CALL IsConnected(void); /* 1 connected, 0 not; no instrument */

/* Measurement and identity. */
/* takes a measurement and fetches every spectral set; 1 new data, or 0 (20489 needs calibration);
   instrument, lock */
SPECTRO_API int SPECTRO_CALL Measure(void);
SPECTRO_API int SPECTRO_CALL IsDataReady(void); /* 1 while a new measurement waits unread; no instrument */
/* reflectance, index 0 to 30 = 400 to 700 nm; set clamped, 0.0 outside the index range; clears the ready
   flag; no instrument */
SPECTRO_API float SPECTRO_CALL GetSpectralData(int set, int index);
/* number of spectral sets of the model; no instrument */
SPECTRO_API int SPECTRO_CALL GetSpectralSetCount(void);
SPECTRO_API int SPECTRO_CALL GetAngles(void); /* as GetSpectralSetCount */
/* "SPIN" (0), "SPEX" (1), "" otherwise; constant; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetSpectralSetName(int set);
SPECTRO_API const char* SPECTRO_CALL GetAngleValue(int set); /* as GetSpectralSetName */
SPECTRO_API int SPECTRO_CALL GetWavelengthCount(void); /* 31; no instrument */
SPECTRO_API int SPECTRO_CALL GetWavelengths(void); /* as GetWavelengthCount */
/* 400 + 10 * index nm, 0 outside 0 to 30; no instrument */
SPECTRO_API int SPECTRO_CALL GetWavelengthValue(int index);
/* stops on-instrument sample storing, shows the measure screen (at once on models without screens); 1, or 0;
   instrument, lock */
SPECTRO_API int SPECTRO_CALL SetNormalMode(void);
/* text describing the instrument, its calibration and configuration; "" on lock time-out; also rewritten by
   Execute; lock, no instrument */
SPECTRO_API const char* SPECTRO_CALL GetMeasAttributes(void);
/* the instrument's serial number; "" on failure; also rewritten by Connect and Instrument_GetSerialNo;
   instrument, lock */
SPECTRO_API const char* SPECTRO_CALL GetSerialNum(void);

/* Calibration. */
/* white calibration step; 1 done or still running in the instrument (see GetCalProgress), or 0; instrument,
   lock */
SPECTRO_API int SPECTRO_CALL WhiteCal(void);
/* black calibration step; 1 done or still running (see GetCalProgress), or 0; instrument, lock */
SPECTRO_API int SPECTRO_CALL BlackCal(void);
/* guided calibration with the driver's prompts, holding the lock until done; 1, or 0 (20508 cancelled);
   instrument, lock */
SPECTRO_API int SPECTRO_CALL Calibrate(void);
/* runs step "White", "Black", "UV1", "UV2" or "DeviceDisplay" (any case); 1 done or pending, or 0 (20492,
   20494); instrument, lock */
SPECTRO_API int SPECTRO_CALL CalibrateStep(const char* step);
/* 0 calibrated, 1 not, 2 or 4 the instrument asks for calibration; -1 on failure; instrument, lock */
SPECTRO_API int SPECTRO_CALL GetCalStatus(void);
/* "Software" or "Device", "Unknown" on failure; instrument, no lock */
SPECTRO_API const char* SPECTRO_CALL GetCalMode(void);
/* ";"-separated step names for CalibrateStep, as "White;Black"; never fails; instrument, no lock */
SPECTRO_API const char* SPECTRO_CALL GetCalSteps(void);
/* 1 while a step is pending, else the last-error code (0: the step succeeded); no instrument */
SPECTRO_API int SPECTRO_CALL GetCalProgress(void);
/* ends a pending step and records 20508; always 1; instrument (screen models), no lock */
SPECTRO_API int SPECTRO_CALL AbortCalibration(void);
SPECTRO_API const char* SPECTRO_CALL GetCalibrationStandard(void); /* the constant "OTHER" */

/* Configuration and settings. */
/* the configuration dialog (lock held while open), then its choices to a connected instrument; 1, or 0
   (20508 cancelled, 20514 no display to show it on, 20500 choices not stored, or a command failed);
   instrument, lock */
SPECTRO_API int SPECTRO_CALL Configure(void);
/* the stored configuration code; "" on lock time-out; also rewritten, with the code stored then, by
   GetMeasAttributes, Execute and the configuration dialog; lock, no instrument */
SPECTRO_API const char* SPECTRO_CALL GetConfiguration(void);
/* stores a code (null: the stored one) and sends it when connected; "HIDEUI"/"SHOWUI" switch Connect's box
   (on at load only for a driver in %CommonProgramFiles%\Dudarid or a folder ending in HubAgentFolder),
   "STOP_POLL"/"START_POLL" the status poll; 1, or 0 (a command failed, 20500 not stored); instrument, lock */
SPECTRO_API int SPECTRO_CALL SetConfiguration(const char* codes);
/* ";"-separated setting names of the model; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetAvailableSettings(void);
/* ";"-separated values of a setting, "" and 20495 for an unknown one; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetSettingOptions(const char* setting);
/* current value of a setting, "" and 20495 for an unknown one; asks the instrument only for "Transform"; also
   rewritten by the configuration dialog; no lock */
SPECTRO_API const char* SPECTRO_CALL GetOption(const char* setting);
/* 1, or 0 (20495 unknown setting, 20496 refused value, 20481 not connected); instrument, lock */
SPECTRO_API int SPECTRO_CALL SetOption(const char* setting, const char* value);
/* the instrument chooses standards and stores samples on its own; 1, or 0; instrument, lock */
SPECTRO_API int SPECTRO_CALL SetOfflineMode(void);

/* Jobs and references. */
/* loads a job source into the queue (at most 25 jobs, 20998 beyond); 1, or 0; lock, no instrument */
SPECTRO_API int SPECTRO_CALL AddJob(const char* path);
/* stores the queued jobs and their standards, goes offline, empties the queue; 1, or 0; instrument, lock */
SPECTRO_API int SPECTRO_CALL TransmitJobs(void);
/* erases jobs, images, projects, standards and samples; empties the queue; 1, or 0; instrument, lock */
SPECTRO_API int SPECTRO_CALL ClearJobs(void);
SPECTRO_API int SPECTRO_CALL GetMaxJobs(void); /* jobs the model stores (0: none); no instrument */
/* erases the stored standards and samples; 1, or 0; instrument, lock */
SPECTRO_API int SPECTRO_CALL ClearReferences(void);
SPECTRO_API int SPECTRO_CALL GetMaxReferences(void); /* standards the model stores; no instrument */
SPECTRO_API int SPECTRO_CALL GetStoredReferences(void); /* always 0; lock, no instrument */
SPECTRO_API int SPECTRO_CALL SetCurrentReference(int index); /* 1 (0 on lock time-out); lock, no instrument */
SPECTRO_API const char* SPECTRO_CALL GetRefName(void); /* always "" */
SPECTRO_API const char* SPECTRO_CALL GetRefID(void); /* always a null pointer */
SPECTRO_API float SPECTRO_CALL GetRefValue(int set, int index); /* always 0.0 */
SPECTRO_API int SPECTRO_CALL GetRefToleranceCount(void); /* always 0 */
SPECTRO_API int SPECTRO_CALL SetCurrentTolerance(int index); /* always 0 */
SPECTRO_API const char* SPECTRO_CALL GetTolType(void); /* always "" */
SPECTRO_API const char* SPECTRO_CALL GetTolAngle(void); /* always "" */
SPECTRO_API const char* SPECTRO_CALL GetTolPrimaryIllumObs(void); /* always "" */
SPECTRO_API const char* SPECTRO_CALL GetTolSecondaryIllumObs(void); /* always "" */
SPECTRO_API float SPECTRO_CALL GetTolValue(int index); /* always 0.0 */

/* Samples: the getters read the sample SetCurrentSample read last, and change with the next one. */
/* erases the stored samples; 1 (also when none), or 0; instrument, lock */
SPECTRO_API int SPECTRO_CALL ClearSamples(void);
/* number of stored samples; 0 also on failure; instrument, lock */
SPECTRO_API int SPECTRO_CALL GetSampleCount(void);
/* reads sample index (from 1) for the getters below; 1, or 0; instrument, lock */
SPECTRO_API int SPECTRO_CALL SetCurrentSample(int index);
SPECTRO_API int SPECTRO_CALL GetSampleTagCount(void); /* 0 to 6 tags of the current sample; no instrument */
/* tag 0 to 5 of the current sample; "" beyond the tag count; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetSampleTag(int index);
/* reflectance, index 0 to 30 = 400 to 700 nm; -1.0 for a set the sample lacks, 0.0 outside; no instrument */
SPECTRO_API float SPECTRO_CALL GetSampleData(int set, int index);
/* GUID of the current sample's standard, "" when none; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetSampleReference(void);
/* six ints: year, month, day, hour, minute, second (all 0 when unknown), static; no instrument */
SPECTRO_API int* SPECTRO_CALL GetSampleDateTime(void);
SPECTRO_API const char* SPECTRO_CALL GetSampleGroup(void); /* always "" */
SPECTRO_API const char* SPECTRO_CALL GetSampleAttributes(void); /* always "" */

/* Commands. */
/* runs a driver keyword or sends the line (binary data in hex after "|"); the reply, "<00>" when none; "" on
   failure; also rewritten by Connect; instrument, lock */
SPECTRO_API const char* SPECTRO_CALL Execute(const char* line);
/* one raw packet out, then the payload of the next packet that arrives (cut to outSize): after a time-out
   that can be the late reply to an earlier packet; bytes copied, 0 on failure (the link stays open);
   instrument, lock */
SPECTRO_API int SPECTRO_CALL ExecuteBinary(const unsigned char* data, int length, int timeoutMs, unsigned char* out, int outSize);
/* reply to one command (time-out at least 3000 ms; its binary data after "|" in hex), also when refused
   (code = status); "" when the link failed; also rewritten by Instrument_Send; instrument, lock */
SPECTRO_API const char* SPECTRO_CALL SendCommand(const char* command, int timeoutMs);

/* Scanning (not supported: every function answers at once). */
SPECTRO_API int SPECTRO_CALL ScanIsSupported(void); /* 0 */
SPECTRO_API int SPECTRO_CALL ScanConfig(int mode, float value); /* 0 */
SPECTRO_API int SPECTRO_CALL ScanStart(void); /* 0 */
SPECTRO_API int SPECTRO_CALL ScanAbort(void); /* 0 */
SPECTRO_API int SPECTRO_CALL ScanGetStatus(void); /* -1 */
SPECTRO_API int SPECTRO_CALL ScanGetCount(void); /* -1 */
SPECTRO_API const char* SPECTRO_CALL ScanGetData(int set, int index); /* "" */

#ifdef __cplusplus
}
#endif

#endif
