// The driver's log file and last-error pair.
//
// Every failure goes through LogError, which writes one error line and stores the
// code and text that the host reads with GetLastErrorCode/GetLastErrorString.
// The links and the command layer also leave the last command, the last reply and
// the exchange's times here, so an error line can show what was on the wire.
//
// All of this state sits behind one lock, so any thread may call any function here.
#pragma once

#include <string>

void LogLine(const char* text);
void LogError(int code, const char* text);
void LogErrorNoCommand(int code, const char* text);
// Debug trace of the last exchange; callers call it only with Debug on.
void LogTransaction();
// Profile stopwatch: null starts it, any other text logs the milliseconds since.
void LogElapsed(const char* text);

// The status of an instrument command: sets the code alone and leaves the text.
void SetLastErrorCode(int code);
// Sets code and text without writing a line (the Debug "<%02X>" form of "meas done?").
void SetLastErrorPair(int code, const char* text);
int LastErrorCode();
// A pointer to a copy of the last-error text that stays readable until the text has
// been replaced several more times; it is never freed while the driver is loaded.
const char* LastErrorText();

// Texts and times of the last exchange, for the log. Texts are cut before their first '|'.
void SetLastCommandText(const std::string& command);
void SetLastReplyText(const std::string& reply);
void ClearLastReplyText();
std::string LastCommandText();
std::string LastReplyText();
void SetElapsedMs(int ms);
void SetTimeoutMs(int ms);
int ElapsedMs();
int TimeoutMs();
