/* Driver interface of the Zu47VE+ZUZ spectrophotometer driver (Zu47VE+ZUZ.dll).
 *
 * Texts are narrow, zero-terminated byte strings. Returned texts belong to the driver:
 * never free them, and copy a text before the next call of the same function.
 * Integer results are 1 for success and 0 for failure unless a count, number or text
 * is returned; GetLastErrorCode and GetLastErrorString give the reason of a failure.
 */
#ifndef SPECTRO_DRIVER_H
#define SPECTRO_DRIVER_H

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

/* Older interface. */
SPECTRO_API int SPECTRO_CALL Instrument_Initialize(int unused);
SPECTRO_API int SPECTRO_CALL Instrument_Measure(void);
SPECTRO_API int SPECTRO_CALL Instrument_Calibrate(void);
SPECTRO_API int SPECTRO_CALL Instrument_Configure(void);
SPECTRO_API void SPECTRO_CALL Instrument_GetReflectances(float* rows);
SPECTRO_API void SPECTRO_CALL Instrument_GetConfigString(char* buffer);
SPECTRO_API int SPECTRO_CALL Instrument_GetLoWavelength(void);
SPECTRO_API int SPECTRO_CALL Instrument_GetHiWavelength(void);
SPECTRO_API void SPECTRO_CALL Instrument_GetSerialNo(char* buffer);
SPECTRO_API void SPECTRO_CALL Instrument_GetModel(char* buffer);
SPECTRO_API int SPECTRO_CALL Instrument_IsReflectance(void);
SPECTRO_API int SPECTRO_CALL Instrument_Send(const char* command, char* reply, int timeoutMs);
SPECTRO_API void SPECTRO_CALL Instrument_SetConfiguration(int a, int b, float c, int d);
SPECTRO_API int SPECTRO_CALL Instrument_IsDataAvailable(void);
SPECTRO_API int SPECTRO_CALL Instrument_SetLanguage(int languageId);


/* Interface, errors and language. */
SPECTRO_API const char* SPECTRO_CALL GetInterfaceVersion(void);
SPECTRO_API int SPECTRO_CALL GetLastErrorCode(void);
SPECTRO_API const char* SPECTRO_CALL GetLastErrorString(void);
SPECTRO_API int SPECTRO_CALL SetLanguage(unsigned short languageId);
SPECTRO_API void SPECTRO_CALL EnableSkin(int enable);

/* Connection. */
SPECTRO_API int SPECTRO_CALL Connect(void);
SPECTRO_API int SPECTRO_CALL Disconnect(void);
SPECTRO_API int SPECTRO_CALL IsConnected(void);

/* Measurement and identity. */
SPECTRO_API int SPECTRO_CALL Measure(void);
SPECTRO_API int SPECTRO_CALL IsDataReady(void);
SPECTRO_API float SPECTRO_CALL GetSpectralData(int set, int index);
SPECTRO_API int SPECTRO_CALL GetSpectralSetCount(void);
SPECTRO_API int SPECTRO_CALL GetAngles(void);
SPECTRO_API const char* SPECTRO_CALL GetSpectralSetName(int set);
SPECTRO_API const char* SPECTRO_CALL GetAngleValue(int set);
SPECTRO_API int SPECTRO_CALL GetWavelengthCount(void);
SPECTRO_API int SPECTRO_CALL GetWavelengths(void);
SPECTRO_API int SPECTRO_CALL GetWavelengthValue(int index);
SPECTRO_API int SPECTRO_CALL SetNormalMode(void);
SPECTRO_API const char* SPECTRO_CALL GetMeasAttributes(void);
SPECTRO_API const char* SPECTRO_CALL GetSerialNum(void);

/* Calibration. */
SPECTRO_API int SPECTRO_CALL WhiteCal(void);
SPECTRO_API int SPECTRO_CALL BlackCal(void);
SPECTRO_API int SPECTRO_CALL Calibrate(void);
SPECTRO_API int SPECTRO_CALL CalibrateStep(const char* step);
SPECTRO_API int SPECTRO_CALL GetCalStatus(void);
SPECTRO_API const char* SPECTRO_CALL GetCalMode(void);
SPECTRO_API const char* SPECTRO_CALL GetCalSteps(void);
SPECTRO_API int SPECTRO_CALL GetCalProgress(void);
SPECTRO_API int SPECTRO_CALL AbortCalibration(void);
SPECTRO_API const char* SPECTRO_CALL GetCalibrationStandard(void);

/* Configuration and settings. */
SPECTRO_API int SPECTRO_CALL Configure(void);
SPECTRO_API const char* SPECTRO_CALL GetConfiguration(void);
SPECTRO_API int SPECTRO_CALL SetConfiguration(const char* codes);
SPECTRO_API const char* SPECTRO_CALL GetAvailableSettings(void);
SPECTRO_API const char* SPECTRO_CALL GetSettingOptions(const char* setting);
SPECTRO_API const char* SPECTRO_CALL GetOption(const char* setting);
SPECTRO_API int SPECTRO_CALL SetOption(const char* setting, const char* value);
SPECTRO_API int SPECTRO_CALL SetOfflineMode(void); /* instrument: standards chosen and samples stored on its own; 1, or 0 */

/* Jobs and references. */
SPECTRO_API int SPECTRO_CALL AddJob(const char* path); /* loads a job source into the queue (at most 25 jobs); 1, or 0; no instrument */
SPECTRO_API int SPECTRO_CALL TransmitJobs(void); /* instrument: stores the queued jobs and their standards, goes offline, empties the queue; 1, or 0 */
SPECTRO_API int SPECTRO_CALL ClearJobs(void); /* instrument: erases jobs, images, projects, standards, samples; empties the queue; 1, or 0 */
SPECTRO_API int SPECTRO_CALL GetMaxJobs(void);
SPECTRO_API int SPECTRO_CALL ClearReferences(void); /* instrument: erases standards and samples; 1, or 0 */
SPECTRO_API int SPECTRO_CALL GetMaxReferences(void);
SPECTRO_API int SPECTRO_CALL GetStoredReferences(void);
SPECTRO_API int SPECTRO_CALL SetCurrentReference(int index);
SPECTRO_API const char* SPECTRO_CALL GetRefName(void);
SPECTRO_API const char* SPECTRO_CALL GetRefID(void);
SPECTRO_API float SPECTRO_CALL GetRefValue(int set, int index);
SPECTRO_API int SPECTRO_CALL GetRefToleranceCount(void);
SPECTRO_API int SPECTRO_CALL SetCurrentTolerance(int index);
SPECTRO_API const char* SPECTRO_CALL GetTolType(void);
SPECTRO_API const char* SPECTRO_CALL GetTolAngle(void);
SPECTRO_API const char* SPECTRO_CALL GetTolPrimaryIllumObs(void);
SPECTRO_API const char* SPECTRO_CALL GetTolSecondaryIllumObs(void);
SPECTRO_API float SPECTRO_CALL GetTolValue(int index);

/* Samples. */
SPECTRO_API int SPECTRO_CALL ClearSamples(void); /* instrument: erases stored samples; 1 (also when none), or 0 */
SPECTRO_API int SPECTRO_CALL GetSampleCount(void); /* instrument: number of stored samples; 0 on failure */
SPECTRO_API int SPECTRO_CALL SetCurrentSample(int index); /* instrument: reads sample index (from 1) for the getters below; 1, or 0 */
SPECTRO_API int SPECTRO_CALL GetSampleTagCount(void); /* 0 to 6 tags of the current sample; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetSampleTag(int index); /* tag 0 to 5; "" beyond the tag count; no instrument */
SPECTRO_API float SPECTRO_CALL GetSampleData(int set, int index); /* reflectance, index 0 to 30 = 400 to 700 nm; -1.0 for a set the sample lacks, 0.0 outside; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetSampleReference(void); /* GUID of the sample's standard, "" when none; no instrument */
SPECTRO_API int* SPECTRO_CALL GetSampleDateTime(void); /* six ints: year, month, day, hour, minute, second (all 0 when unknown); static; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetSampleGroup(void); /* always ""; no instrument */
SPECTRO_API const char* SPECTRO_CALL GetSampleAttributes(void); /* always ""; no instrument */

/* Commands. */
SPECTRO_API const char* SPECTRO_CALL Execute(const char* line);
SPECTRO_API int SPECTRO_CALL ExecuteBinary(const unsigned char* data, int length, int timeoutMs, unsigned char* out, int outSize);
SPECTRO_API const char* SPECTRO_CALL SendCommand(const char* command, int timeoutMs);

/* Scanning (not supported: every function answers at once). */
SPECTRO_API int SPECTRO_CALL ScanIsSupported(void);
SPECTRO_API int SPECTRO_CALL ScanConfig(int mode, float value);
SPECTRO_API int SPECTRO_CALL ScanStart(void);
SPECTRO_API int SPECTRO_CALL ScanAbort(void);
SPECTRO_API int SPECTRO_CALL ScanGetStatus(void);
SPECTRO_API int SPECTRO_CALL ScanGetCount(void);
SPECTRO_API const char* SPECTRO_CALL ScanGetData(int set, int index);

#ifdef __cplusplus
}
#endif

#endif
