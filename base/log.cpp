#include "base/log.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "base/log_format.h"
#include "base/log_state.h"
#include "base/module_state.h"

namespace {

// Atomic because SetLastErrorCode and LastErrorCode use it without taking g_logLock.
std::atomic<int> g_lastErrorCode{0};
int g_elapsedMs = 0;
int g_timeoutMs = 0;
unsigned g_stopwatchStart = 0;

// "a|b|c" gives "a", a text without a bar is kept whole, and one that starts with a bar becomes
// empty.
std::string CutAtBar(const std::string& s) {
    size_t bar = s.find('|');
    return bar == std::string::npos ? s : s.substr(0, bar);
}

std::string Timestamp() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    LogTime t{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
    return FormatLogTimestamp(t);
}

// Keeps the newest half of the limit; the cut need not fall on a line boundary.
// Positions are 64-bit: a log that has grown past 2 GiB is cut like any other, and
// only the kept tail is read.
void TrimLog(const std::string& path, int limit) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return;
    _fseeki64(f, 0, SEEK_END);
    const long long size = _ftelli64(f);
    if (size < 0 || _fseeki64(f, TrimOffset(size, limit), SEEK_SET) != 0) {
        fclose(f);
        return;
    }
    std::vector<char> tail(static_cast<size_t>(limit));
    size_t got = fread(tail.data(), 1, tail.size(), f);
    fclose(f);
    f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(tail.data(), 1, got, f);
    fclose(f);
}

// Caller holds g_logLock.
void AppendToLog(const std::string& text) {
    if (text.empty() || g_logPath.empty()) return;
    FILE* f = fopen(g_logPath.c_str(), "ab+");
    if (!f) return;
    fwrite(text.data(), 1, text.size(), f);
    // In append mode the position after a write is not the file's size everywhere.
    _fseeki64(f, 0, SEEK_END);
    const long long size = _ftelli64(f);
    fclose(f);
    if (size > g_logLimit) TrimLog(g_logPath, g_logLimit);
}

// Caller holds g_logLock.
void StoreErrorText(const char* text) {
    LastErrorSlots& e = g_lastErrorText;
    // Writes to the slot after the current one, so a pointer LastErrorText handed out earlier
    // keeps its text until the ring comes round.
    int next = (e.current + 1) % LastErrorSlots::kSlots;
    // The "%s" keeps percent signs in the text literal, and a text that is too long is cut.
    snprintf(e.slots[next], LastErrorSlots::kSize, "%s", text ? text : "");
    e.current = next;
}

}  // namespace

void LogLine(const char* text) {
    // An empty text still makes a line (the time stamp alone): "screenpng" logs the
    // file name as written, and an empty one must show.
    if (!text) return;
    CriticalSectionLock lock(g_logLock);
    AppendToLog(FormatPlainLine(Timestamp(), text));
}

void LogError(int code, const char* text) {
    const char* safe = text ? text : "";
    CriticalSectionLock lock(g_logLock);
    AppendToLog(FormatErrorLine(Timestamp(), safe, g_logTexts.lastCommand, g_logTexts.lastReply, g_elapsedMs,
                                g_timeoutMs));
    StoreErrorText(safe);
    g_lastErrorCode = code;
}

// LogError enters the same lock again, which a Windows critical section allows its owning thread.
// Clearing both texts makes FormatErrorLine choose its short form.
void LogErrorNoCommand(int code, const char* text) {
    CriticalSectionLock lock(g_logLock);
    g_logTexts.lastCommand.clear();
    g_logTexts.lastReply.clear();
    LogError(code, text);
}

void LogTransaction() {
    CriticalSectionLock lock(g_logLock);
    // Skips the whole exchange, reply included, so neither side of an access command is traced.
    if (IsAccessCommand(g_logTexts.lastCommand)) return;
    // The stripped texts are stored back, so later error lines use them too.
    g_logTexts.lastCommand = StripLineBreaks(g_logTexts.lastCommand);
    g_logTexts.lastReply = StripLineBreaks(g_logTexts.lastReply);
    std::string text =
        FormatTransactionText(g_logTexts.lastCommand, g_logTexts.lastReply, g_elapsedMs, g_timeoutMs);
    AppendToLog(FormatPlainLine(Timestamp(), text));
}

void LogElapsed(const char* text) {
    if (!g_profile) return;
    if (!text) {
        g_stopwatchStart = GetTickCount();
        return;
    }
    char line[512];
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    snprintf(line, sizeof line, "%s: %lu", text, static_cast<unsigned long>(GetTickCount() - g_stopwatchStart));
    LogLine(line);
}

void SetLastErrorCode(int code) { g_lastErrorCode = code; }

void SetLastErrorPair(int code, const char* text) {
    CriticalSectionLock lock(g_logLock);
    StoreErrorText(text);
    g_lastErrorCode = code;
}

int LastErrorCode() { return g_lastErrorCode; }

const char* LastErrorText() {
    CriticalSectionLock lock(g_logLock);
    // The pointer may outlive the lock because StoreErrorText moves on to another slot.
    return g_lastErrorText.slots[g_lastErrorText.current];
}

void SetLastCommandText(const std::string& command) {
    CriticalSectionLock lock(g_logLock);
    g_logTexts.lastCommand = CutAtBar(command);
}

void SetLastReplyText(const std::string& reply) {
    CriticalSectionLock lock(g_logLock);
    g_logTexts.lastReply = CutAtBar(reply);
}

void ClearLastReplyText() {
    CriticalSectionLock lock(g_logLock);
    g_logTexts.lastReply.clear();
}

std::string LastCommandText() {
    CriticalSectionLock lock(g_logLock);
    return g_logTexts.lastCommand;
}

std::string LastReplyText() {
    CriticalSectionLock lock(g_logLock);
    return g_logTexts.lastReply;
}

void SetElapsedMs(int ms) {
    CriticalSectionLock lock(g_logLock);
    g_elapsedMs = ms;
}

void SetTimeoutMs(int ms) {
    CriticalSectionLock lock(g_logLock);
    g_timeoutMs = ms;
}

int ElapsedMs() {
    CriticalSectionLock lock(g_logLock);
    return g_elapsedMs;
}

int TimeoutMs() {
    CriticalSectionLock lock(g_logLock);
    return g_timeoutMs;
}
