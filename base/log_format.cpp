/*
 * Builds the log's texts from values passed in, with no shared state. The two line functions pass
 * their texts through LogSafeText and add the line end themselves. FormatTransactionText does
 * neither, so its result has to go through FormatPlainLine.
 */
#include "base/log_format.h"

#include <cstdio>

#include "base/text_util.h"

std::string FormatLogTimestamp(const LogTime& t) {
    char buf[64];
    // Two digits are a minimum, so a year such as 2024 prints in full.
    snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d.%03d", t.month, t.day, t.year, t.hour, t.minute,
             t.second, t.millisecond);
    return buf;
}

std::string LogSafeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and count as a control byte.
        // The cast keeps it in the text.
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n') continue;
        out += b < 0x20 || b == 0x7F || b == 0xFF ? '.' : c;
    }
    return out;
}

std::string FormatPlainLine(const std::string& stamp, const std::string& text) {
    return stamp + " - " + LogSafeText(text) + "\r\n";
}

std::string FormatErrorLine(const std::string& stamp, const std::string& error, const std::string& command,
                            const std::string& reply, int elapsedMs, int timeoutMs) {
    const std::string safeError = LogSafeText(error);
    // Without a command the reply and times are left out, even if a reply was passed.
    if (command.empty()) return stamp + " - **ERROR** " + safeError + "\r\n";
    // Masks the argument of an access command before the text enters the line.
    const std::string send = LogSafeText(LoggableCommand(command));
    const std::string received = LogSafeText(reply);
    // No reply means no measured time, so "xx" stands in its place.
    if (reply.empty())
        return stamp + " - xx/" + std::to_string(timeoutMs) + " ms **ERROR** " + safeError + " - SEND:" + send +
               "\r\n";
    return stamp + " - " + std::to_string(elapsedMs) + "/" + std::to_string(timeoutMs) + " ms **ERROR** " +
           safeError + " - SEND:" + send + " - RECV:" + received + "\r\n";
}

std::string FormatTransactionText(const std::string& command, const std::string& reply, int elapsedMs,
                                  int timeoutMs) {
    // Single precision as the instrument's own tools compute it; exactly 80% is not a warning.
    float percent = static_cast<float>(elapsedMs) / static_cast<float>(timeoutMs) * 100.0f;
    const std::string times = std::to_string(elapsedMs) + "/" + std::to_string(timeoutMs) + " ms ";
    // 850 of 1000 ms is 85% and gives the warning form.
    if (percent > 80.0f) return times + "**RESPONSE TIME WARNING** SEND:" + command + " - RECV:" + reply;
    return times + "- SEND:" + command + " - RECV:" + reply;
}

bool IsAccessCommand(const std::string& command) { return StartsWithIgnoringCase(command, "access"); }

std::string LoggableCommand(const std::string& command) {
    if (!IsAccessCommand(command)) return command;
    // The caller's capitals stay: "ACCESS 12" becomes "ACCESS ********".
    return command.substr(0, 6) + " ********";
}

std::string StripLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

long TrimOffset(long fileSize, long limit) {
    // A size of 300 with a limit of 1000 gives -200, which becomes 0, so the whole file is kept.
    long offset = fileSize - limit / 2;
    return offset < 0 ? 0 : offset;
}
