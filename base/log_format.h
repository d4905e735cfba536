// The line forms of the log file, kept free of any system call so they can be
// tested natively. Each function returns the whole line, built once.
#pragma once

#include <string>

struct LogTime {
    int year, month, day, hour, minute, second, millisecond;
};

// "%02d/%02d/%02d %02d:%02d:%02d.%03d", month first, four-digit year.
std::string FormatLogTimestamp(const LogTime& t);

// A text as every line form writes it: CR and LF removed, so no text from outside
// starts a line of its own, and the other control bytes, 0x7F and 0xFF as ".".
std::string LogSafeText(const std::string& text);

// "<stamp> - <text>" and CR LF, the text made safe (LogSafeText).
std::string FormatPlainLine(const std::string& stamp, const std::string& text);

// The error line in the form the last command and reply select; every text made safe,
// the command and the reply as LoggableCommand and LoggableReply show them.
std::string FormatErrorLine(const std::string& stamp, const std::string& error, const std::string& command,
                            const std::string& reply, int elapsedMs, int timeoutMs);

// The Debug trace text of one exchange (LogLine adds the stamp), the command and the
// reply as LoggableCommand and LoggableReply show them. Returns the warning form above
// 80% of the time-out.
std::string FormatTransactionText(const std::string& command, const std::string& reply, int elapsedMs,
                                  int timeoutMs);

// True for commands that carry a secret: their first word, after any white space
// before it, begins with "access" in any case. Such commands are never written to
// the log in the clear.
bool IsAccessCommand(const std::string& command);

// The command as the log may show it: a secret command becomes the six letters of
// "access" as written and " ********", without the blanks before them.
std::string LoggableCommand(const std::string& command);

// A reply as the log may show it, read for `command`; every line that shows a reply
// goes through here. The instrument echoes a command's first word up to the first
// blank, so the echo of "access;key" or of "access", a tab and the key holds the key,
// and the rest of its reply may repeat the key. A reply to a secret command, or one
// whose echo begins with "access" (a stray reply read for another command, even one
// that accepts any reply), therefore ends after its status word: the echo keeps only
// its first six letters, followed by " ********" when it held more, and a second word
// that is no status is dropped. Any other reply is shown unchanged.
std::string LoggableReply(const std::string& command, const std::string& reply);

// Removes every CR and LF.
std::string StripLineBreaks(const std::string& text);

// Where the kept tail of an over-long log starts: half the limit before the end.
// 64-bit, so a log already grown past 2 GiB is cut as well.
long long TrimOffset(long long fileSize, long long limit);
