// Every error code the driver raises, with its texts. Codes are only ever added.
#pragma once

namespace err {

// Reply without a readable status word.
constexpr int kUnreadableStatus = -1;
// Negative, so it cannot equal a Winsock code or a value of the 0x5000 block.
constexpr int kUsbDeviceNotFound = -4;
// 2250 lies outside the 0x5000 block, so a range test on that block does not cover it.
constexpr int kUpdateStatusNotConnected = 2250;

// Winsock codes of the Bluetooth connect that carry a text of their own.
constexpr int kWsaEfault = 10014;
// The Winsock values are spelled out as plain numbers because base/error_texts.cpp includes no
// Windows header. kConnectResults matches on them, so a wrong digit here would make
// ConnectResultText fall back to the unknown-error text.
constexpr int kWsaEinval = 10022;
constexpr int kWsaEalready = 10037;
constexpr int kWsaEafnosupport = 10047;
constexpr int kWsaEaddrinuse = 10048;
constexpr int kWsaEaddrnotavail = 10049;
constexpr int kWsaEnetdown = 10050;
constexpr int kWsaEnetunreach = 10051;
constexpr int kWsaEnobufs = 10055;
constexpr int kWsaEisconn = 10056;
constexpr int kWsaEtimedout = 10060;
constexpr int kWsaEconnrefused = 10061;
constexpr int kWsaEhostunreach = 10065;
// Winsock gives this code when it is called before a successful WSAStartup, so it tells nothing
// about the device or the address.
constexpr int kWsaNotinitialised = 10093;

// Instrument status words the calibration names in its own texts.
constexpr int kCalTriggerReleased = 107;
// 139 is 0x8B, so the calibration formats below would show it as 8B, and 107 as 6B. Search a log
// for the hexadecimal form.
constexpr int kCalWrongBlackTrap = 139;

// The driver's own block starts here, above the highest Winsock code in the list (10093), so one
// int can carry either kind without a clash.
constexpr int kNotAuthenticated = 20480;   // 0x5000
// Code and text are not paired by name alone: RecordNotConnected logs this code with
// errtext::kNotConnected, not with errtext::kSendNotConnected.
constexpr int kSendNotConnected = 20481;   // 0x5001
constexpr int kSendTimeout = 20482;        // 0x5002
constexpr int kSendWriteFile = 20483;      // 0x5003
constexpr int kRecvNotConnected = 20484;   // 0x5004
constexpr int kRecvTimeout = 20485;        // 0x5005
constexpr int kPacketLength = 20486;       // 0x5006
// Also the key of the first row in kUsbqMessages, the one code of that table that is a small
// positive number.
constexpr int kInvalidBcp = 20487;         // 0x5007
constexpr int kWrongModel = 20488;         // 0x5008
constexpr int kNeedsCalibration = 20489;   // 0x5009
// 20490 and 20491 have no constant here. Closing such a gap by renumbering would change the codes
// a host reads through GetLastErrorCode.
constexpr int kCalNotConnected = 20492;    // 0x500C
constexpr int kCalInvalidStep = 20494;     // 0x500E
constexpr int kInvalidSetting = 20495;     // 0x500F
constexpr int kInvalidOption = 20496;      // 0x5010
constexpr int kLockPort = 20497;           // 0x5011
constexpr int kMeasDataShort = 20498;      // 0x5012
constexpr int kSampleDataShort = 20499;    // 0x5013
constexpr int kFileAccess = 20500;         // 0x5014
constexpr int kAccessDenied = 20501;       // 0x5015
constexpr int kMissingArguments = 20502;   // 0x5016
constexpr int kInvalidArgument = 20503;    // 0x5017
constexpr int kInvalidCommand = 20504;     // 0x5018
constexpr int kUnknownError = 20505;       // 0x5019
constexpr int kNoBinaryData = 20506;       // 0x501A
constexpr int kUserAborted = 20508;        // 0x501C
constexpr int kInvalidProfile = 20509;     // 0x501D
constexpr int kOpenBusy = 20510;           // 0x501E
constexpr int kStatusThread = 20511;       // 0x501F
constexpr int kImageSave = 20512;          // 0x5020
constexpr int kInvalidReply = 20513;       // 0x5021
constexpr int kDialogUnavailable = 20514;  // 0x5022
// 0x5101 leaves the 0x50xx run, so code that tests for a driver error by range must reach past
// 0x5022.
constexpr int kSerialOpen = 20737;         // 0x5101
// Job, restore and backup codes share the 0x52xx run, from 20992 (0x5200) to 21003 (0x520B).
constexpr int kJobPath = 20992;            // 0x5200
constexpr int kJobLoad = 20993;            // 0x5201
constexpr int kJobCompile = 20995;         // 0x5203
constexpr int kJobNoStandards = 20997;     // 0x5205
// The job queue takes no more jobs than one transmission handles.
constexpr int kJobQueueFull = 20998;       // 0x5206
constexpr int kRestoreInvalid = 21001;     // 0x5209
constexpr int kTempFolder = 21002;         // 0x520A
constexpr int kBackupFile = 21003;         // 0x520B
// The value is above the largest int, so the cast wraps it to -520093695. Compare it as int with
// int, or cast both sides to unsigned. kUsbqMessages has no row for it, so UsbqDriverMessage
// returns null.
constexpr int kUsbOpenForWrite = static_cast<int>(0xE1000001u);

}  // namespace err

namespace errtext {

// The texts with a percent sign must be formatted before they reach LogError, which writes its
// text as it stands and would log the "%02X" itself. Two digits are a minimum: 5 prints as 05, 107
// as 6B and 0x1234 as 1234, while -1 prints as FFFFFFFF.
constexpr const char* kStatusError = "FAILED: Status Error %02X";
constexpr const char* kNotConnected = "Instrument Not Connected";
// Several names here also exist in namespace err, where they are the numbers. Keep both qualified:
// pulling in the two namespaces together makes such a name ambiguous.
constexpr const char* kLockPort = "LockPort FAILED";
// The argument must be a C string. A std::string has to be passed through c_str(), because
// printf-style calls do not convert it.
constexpr const char* kWrongModel = "Incorrect Instrument Model: %s";
// The two spaces after the colon are part of the text, so tidying them changes what a host
// compares or shows.
constexpr const char* kNeedsCalibration = "FAILED Measure:  Needs Calibration";
constexpr const char* kRecvTimeout = "Receive: TIMEOUT";
constexpr const char* kStatusThread = "FAILED Connect: Unable to start status thread";
constexpr const char* kUserAborted = "User aborted the operation";
constexpr const char* kDialogUnavailable = "FAILED: the configuration dialog cannot be shown (no display)";
constexpr const char* kOpenBusy = "FAILED OpenPort: Busy";
constexpr const char* kSerialOpen = "FAILED to Open Serial Port";
// The trailing space belongs to the text: whatever is appended directly stays apart from the
// number.
constexpr const char* kOsErrorCode = "OS ERROR CODE 0x%X ";
// The Debug form of a "meas done?" status kept as the error text.
constexpr const char* kStatusPair = "<%02X>";
// Takes the angle as a C string first and the wavelength as an int second. Swapping them makes
// printf read a number as a pointer. kMeasDataShort has the same arguments in the same order.
constexpr const char* kSampleDataShort = "ReadSampleData: Insufficient spectral data - Angle=%s, Last WL=%d";
constexpr const char* kAddJobPath = "FAILED AddJob: Invalid Job path";
constexpr const char* kAddJobLoad = "FAILED AddJob: Job Load";
constexpr const char* kAddJobNoStandards = "FAILED AddJob: Invalid Job - No Standards";
constexpr const char* kAddJobMemory = "FAILED AddJob: Out of memory";
// The %d takes an int, so a container's size has to be cast before it is passed.
constexpr const char* kJobQueueFull = "FAILED AddJob: Job queue full (%d jobs)";
constexpr const char* kJobCompile = "FAILED Compile Job";
constexpr const char* kDownloadNotFound = "DownloadJob: File NOT Found (%s)";
constexpr const char* kDownloadOpen = "FAILED DownloadJob: File Open (%s)";
constexpr const char* kDownloadLongLine = "FAILED DownloadJob: Line too long (%s)";
constexpr const char* kDownloadBinary = "FAILED DownloadJob: A binary job file cannot be sent (%s)";

// Start-up.
constexpr const char* kDataFolder = "Unable to create data folder %s - Code 0x%lX";

// Opening the links.
constexpr const char* kUsbwNotFound = "FAILED OpenPort: USB Device not found";
constexpr const char* kUsbwInitialize = "FAILED OpenPort: could not initialize";
constexpr const char* kUsbwPipePolicy = "FAILED OpenPort: could not set short packet policy";
// The same failure as kUsbwNotFound without the "FAILED OpenPort:" prefix, so the wording alone
// tells a log reader which link reported it.
constexpr const char* kUsbqNotFound = "USB Device not found";
constexpr const char* kUsbqOpenForWrite = "FAILED to open the USB device for writing";
constexpr const char* kNotAuthenticated = "OpenPort: Bluetooth device (%s) is not an authenticated device";
constexpr const char* kBluetoothSocket = "FAILED OpenPort: Unable to create bluetooth socket";
constexpr const char* kConnectThread = "FAILED OpenPort: Unable to start connect thread";
// What ConnectResultText returns for a result that has no row in kConnectResults.
constexpr const char* kUnknownBluetoothError = "Unknown Bluetooth Error";
// Prints hexadecimal, while the Winsock constants above are decimal: 10022 shows as 0x2726.
constexpr const char* kCloseSocket = "FAILED closesocket: Code 0x%04X";

// Sending.
constexpr const char* kSendNotConnected = "Send: NOT Connected";
// Differs from kSendNotConnected only by "FAILED", which marks the link it came from. Merging the
// two would lose that.
constexpr const char* kUsbwSendNotConnected = "FAILED Send: NOT Connected";
constexpr const char* kSendLength = "Send: Invalid length";
constexpr const char* kSendDataTooLong = "Send: Data too long";
constexpr const char* kSendPayloadTooLong = "SendPacket: Payload too long";
constexpr const char* kSendTimeout = "Send: TIMEOUT";
constexpr const char* kSendWriteFile = "Send: FAILED WriteFile";
constexpr const char* kUsbwBulkTransfer = "FAILED Send: bulk transfer";

// Receiving; each link words its framing faults its own way.
constexpr const char* kBluetoothRecvNotConnected = "Recieve: NOT Connected";
constexpr const char* kUsbwRecvNotConnected = "FAILED Receive: Not Connected";
constexpr const char* kUsbqRecvNotConnected = "Receive: Not Connected";
constexpr const char* kUsbwReadPipe = "Receive: Failed ReadPipe";
constexpr const char* kBluetoothPacketLength = "RecvPacket: Incorrect Packet length";
constexpr const char* kBluetoothInvalidBcp = "Receive: Invalid BCP Packet";
constexpr const char* kUsbwPacketLength = "FAILED RecvPacket: Invalid packet length";
constexpr const char* kUsbwInvalidBcp = "FAILED RecvPacket: Invalid BCP";
constexpr const char* kUsbqPacketLength = "Receive: Invalid packet length";
// Reaches callers through UsbqDriverMessage as well, since the first row of kUsbqMessages maps
// err::kInvalidBcp to it.
constexpr const char* kUsbqInvalidBcp = "Receive: Invalid BCP";

// Transactions.
constexpr const char* kTransactBusy = "FAILED Transact: Busy";
constexpr const char* kTransactEmptyReply = "Transact: Empty reply";
// Separate from the time-out texts: here the wait ended because the link was closed, not because
// time ran out.
constexpr const char* kTransactCancelled = "Transact: Link closed while waiting";

// Settings and status.
constexpr const char* kGetSettingOptionsInvalid = "FAILED GetSettingOptions: Invalid Setting";
constexpr const char* kGetOptionInvalid = "FAILED GetOption: Invalid Setting";
constexpr const char* kSetOptionInvalid = "FAILED SetOption: Invalid Option";
constexpr const char* kSettingsFileWrite = "FAILED to write the settings file";
constexpr const char* kUpdateStatusNotConnected = "Failed UpdateInsrumentStatus: Instrument not connected";

// Measurement.
constexpr const char* kMeasDataShort = "GetMeasData: Insufficient spectral data - Angle=%s, Last WL=%d";

// Calibration; the "Code" texts are formats of the instrument's status.
constexpr const char* kCalWhiteDirty = "FAILED Calibration: Incorrect or dirty White Calibration Standard.";
// A finished text with no placeholder, so the status 107 behind it does not show in the message.
// The same holds for kCalWrongBlackTrap and 139.
constexpr const char* kCalTriggerReleased = "FAILED Calibration: Trigger was released prematurely.";
constexpr const char* kCalWrongBlackTrap = "FAILED Calibration: Incorrect Black Trap.";
constexpr const char* kCalNotConnected = "FAILED Calibration: NOT Connected";
constexpr const char* kCalInvalidStep = "FAILED Calibration: Invalid Step";
// This and the next three formats write "0x" before the digits, so status 139 gives "Code 0x8B".
constexpr const char* kWhiteCalCode = "FAILED WhiteCal: Code 0x%02X";
constexpr const char* kBlackCalCode = "FAILED BlackCal: Code 0x%02X";
constexpr const char* kVerifyUvCode = "FAILED VerifyUV: Code 0x%02X";
constexpr const char* kUvCalCode = "FAILED UVCal: Code 0x%02X";
// Has no "0x" before the digits, unlike the four formats above: status 139 gives "Code 8B", and
// status 10 gives "Code 0A", which must not be read as decimal.
constexpr const char* kCalibrationCode = "FAILED Calibration: Code %02X";

// The command interpreter.
constexpr const char* kExecuteUnknown = "FAILED Execute: UNKNOWN Error";
constexpr const char* kAccessDenied = "FAILED Execute: Access Denied";
constexpr const char* kMissingArguments = "FAILED Execute: Missing Arguments";
constexpr const char* kInvalidArgument = "FAILED Execute: Invalid Argument";
constexpr const char* kInvalidCommand = "FAILED Execute: Invalid Command";

// Screen capture and profiles.
constexpr const char* kNoBinaryData = "No binary data";
// The step that failed and the GDI+ status.
constexpr const char* kImageSave = "FAILED screenpng: %s (GDI+ status %d)";
constexpr const char* kNoBlockCount = "FAILED screenpng: Invalid screen capture reply";
constexpr const char* kProfilePath = "FAILED StoreProfile: Invalid path";
constexpr const char* kInvalidProfile = "FAILED StoreProfile: Invalid VeveVivezuz";
constexpr const char* kInvalidSignature = "FAILED GetSignatureReport: Invalid signature";

// Instrument files, backup and restore.
constexpr const char* kFileGetCreateFolder = "FAILED FileGet: Unable to create directory %s - Code 0x%X";
constexpr const char* kFileGetOpen = "FAILED FileGet: fopen %s - Code 0x%X";
constexpr const char* kFileGetInvalidData = "FAILED FileGet: Invalid data";
constexpr const char* kFileGetMissingBar = "FAILED FileGet: missing '|'";
constexpr const char* kFileGetWrite = "FAILED FileGet: fwrite";
constexpr const char* kFileGetCountStuck = "FAILED FileGet: chunk count %ld after %ld";
// The folder, the file and the most bytes the caller takes.
constexpr const char* kFileGetTooLarge = "FAILED FileGet: %s %s holds more than %llu bytes";
constexpr const char* kFileSetOpen = "FAILED FileSet: fopen";
constexpr const char* kFileSetRead = "FAILED FileSet: fread";
constexpr const char* kInstrumentFolderName = "FAILED %s: Invalid folder name %s";
constexpr const char* kInstrumentFileName = "FAILED %s: Invalid file name %s";
constexpr const char* kInstrumentName = "FAILED %s: Invalid %s name %s";
constexpr const char* kFileListEndless = "FAILED File List %s: the pages do not end";
constexpr const char* kFileListFolderName = "FAILED File List: Invalid folder name %s";
constexpr const char* kBackupOpenInput = "FAILED Backup/Restore: Unable to open input file %s - Code 0x%X";
constexpr const char* kBackupReadInput = "FAILED Backup/Restore: Unable to read input file %s - Code 0x%X";
constexpr const char* kBackupCreateOutput = "FAILED Backup/Restore: Unable to create output file %s - Code 0x%X";
constexpr const char* kBackupWriteOutput = "FAILED Backup/Restore: Unable to write output file %s - Code 0x%X";
constexpr const char* kBackupTempFolder = "FAILED Backup: Get TEMP directory";
constexpr const char* kBackupOpenZip = "FAILED Backup: OpenZip %s";
constexpr const char* kBackupAddFile = "FAILED Backup: AddFileToZip";
constexpr const char* kBackupCloseZip = "FAILED Backup: CloseZip %s";
// What the open and close texts name as the archive, which never is a file.
constexpr const char* kBackupArchiveInMemory = "(archive in memory)";
constexpr const char* kBackupMemory = "FAILED Backup: Out of memory at %s";
constexpr const char* kBackupTooManyFiles = "FAILED Backup: %d files, more than the %d a backup can hold";
constexpr const char* kBackupNameTwice = "FAILED Backup: the folder %s lists the file %s twice";
constexpr const char* kBackupTooLarge = "FAILED Backup: the archive would pass the 4 GB a backup can hold";
constexpr const char* kRestoreNotConnected = "FAILED Restore: Not connected";
constexpr const char* kRestoreTempFolder = "FAILED Restore: Get TEMP directory";
constexpr const char* kRestoreInvalidFile = "FAILED Restore: Invalid backup file";
constexpr const char* kRestoreInvalidName = "FAILED Restore: Invalid Backup";
constexpr const char* kRestoreFirstFile = "FAILED Restore: GotoFirstFile";
constexpr const char* kRestoreUnzip = "FAILED Restore: UnzipFile";
constexpr const char* kRestoreFileCount = "FAILED Restore: Wrong number of files in ZIP archive";
constexpr const char* kRestoreUnknownFolder = "FAILED Restore: The instrument has no folder %s";

// The code tables, in base/error_texts.cpp.
// The USB kernel driver's own text for a code, or null when its table has none.
const char* UsbqDriverMessage(int code);
// The text recorded for a failed Bluetooth connect's socket result.
const char* ConnectResultText(int result);

}  // namespace errtext
