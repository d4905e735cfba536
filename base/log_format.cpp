#include "base/log_format.h"

#include <cstdio>

#include "base/text_util.h"

std::string FormatLogTimestamp(const LogTime& t) {
    char buf[64];
    snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d.%03d", t.month, t.day, t.year, t.hour, t.minute,
             t.second, t.millisecond);
    return buf;
}

static bool EndsWithCrLf(const std::string& s) {
    return s.size() >= 2 && s[s.size() - 2] == '\r' && s[s.size() - 1] == '\n';
}

std::string FormatPlainLine(const std::string& stamp, const std::string& text) {
    std::string line = stamp + " - " + text;
    if (!EndsWithCrLf(line)) line += "\r\n";
    return line;
}

std::string FormatErrorLine(const std::string& stamp, const std::string& error, const std::string& command,
                            const std::string& reply, int elapsedMs, int timeoutMs) {
    if (command.empty()) return stamp + " - **ERROR** " + error + "\r\n";
    const std::string send = LoggableCommand(command);
    if (reply.empty())
        return stamp + " - xx/" + std::to_string(timeoutMs) + " ms **ERROR** " + error + " - SEND:" + send + "\r\n";
    return stamp + " - " + std::to_string(elapsedMs) + "/" + std::to_string(timeoutMs) + " ms **ERROR** " + error +
           " - SEND:" + send + " - RECV:" + reply + "\r\n";
}

std::string FormatTransactionText(const std::string& command, const std::string& reply, int elapsedMs,
                                  int timeoutMs) {
    // Single precision as the instrument's own tools compute it; exactly 80% is not a warning.
    float percent = static_cast<float>(elapsedMs) / static_cast<float>(timeoutMs) * 100.0f;
    const std::string times = std::to_string(elapsedMs) + "/" + std::to_string(timeoutMs) + " ms ";
    if (percent > 80.0f) return times + "**RESPONSE TIME WARNING** SEND:" + command + " - RECV:" + reply;
    return times + "- SEND:" + command + " - RECV:" + reply;
}

bool IsAccessCommand(const std::string& command) { return StartsWithIgnoringCase(command, "access"); }

std::string LoggableCommand(const std::string& command) {
    if (!IsAccessCommand(command)) return command;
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
    long offset = fileSize - limit / 2;
    return offset < 0 ? 0 : offset;
}
