#include "base/log_format.h"

#include <cctype>
#include <cstdio>

#include "base/text_util.h"

std::string FormatLogTimestamp(const LogTime& t) {
    char buf[64];
    snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d.%03d", t.month, t.day, t.year, t.hour, t.minute,
             t.second, t.millisecond);
    return buf;
}

std::string LogSafeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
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
    if (command.empty()) return stamp + " - **ERROR** " + safeError + "\r\n";
    const std::string send = LogSafeText(LoggableCommand(command));
    const std::string received = LogSafeText(LoggableReply(reply));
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
    if (percent > 80.0f) return times + "**RESPONSE TIME WARNING** SEND:" + command + " - RECV:" + reply;
    return times + "- SEND:" + command + " - RECV:" + reply;
}

namespace {

constexpr char kSecretWord[] = "access";
constexpr std::size_t kSecretWordLength = sizeof kSecretWord - 1;
constexpr char kMask[] = " ********";

// Where the first word starts: the white space that the reply check skips before a
// command's first word and before the echo is skipped here too.
std::size_t FirstWordStart(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

bool SecretWordAt(const std::string& text, std::size_t at) {
    return StartsWithIgnoringCase(text.substr(at, kSecretWordLength), kSecretWord);
}

}  // namespace

bool IsAccessCommand(const std::string& command) { return SecretWordAt(command, FirstWordStart(command)); }

std::string LoggableCommand(const std::string& command) {
    const std::size_t start = FirstWordStart(command);
    if (!SecretWordAt(command, start)) return command;
    return command.substr(start, kSecretWordLength) + kMask;
}

std::string LoggableReply(const std::string& reply) {
    const std::size_t start = FirstWordStart(reply);
    if (!SecretWordAt(reply, start)) return reply;
    std::size_t end = reply.find(' ', start);
    if (end == std::string::npos) end = reply.size();
    std::string shown = reply.substr(start, kSecretWordLength);
    if (end - start > kSecretWordLength) shown += kMask;
    return shown + reply.substr(end);
}

std::string StripLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

long long TrimOffset(long long fileSize, long long limit) {
    const long long offset = fileSize - limit / 2;
    return offset < 0 ? 0 : offset;
}
