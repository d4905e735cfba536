#include "base/log_format.h"

#include <cctype>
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
    if (command.empty()) return stamp + " - **ERROR** " + safeError + "\r\n";
    const std::string send = LogSafeText(LoggableCommand(command));
    const std::string received = LogSafeText(LoggableReply(command, reply));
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
    const std::string exchange = "SEND:" + LoggableCommand(command) + " - RECV:" + LoggableReply(command, reply);
    if (percent > 80.0f) return times + "**RESPONSE TIME WARNING** " + exchange;
    return times + "- " + exchange;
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

// Where the word that starts at `at` ends: at the next blank, or at the end.
std::size_t WordEnd(const std::string& text, std::size_t at) {
    const std::size_t end = text.find(' ', at);
    return end == std::string::npos ? text.size() : end;
}

// A status word as the instrument writes it: hexadecimal digits, "0x" before them or not.
bool IsStatusWord(const std::string& word) {
    const std::size_t digits = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') ? 2 : 0;
    return word.size() > digits && word.find_first_not_of("0123456789abcdefABCDEF", digits) == std::string::npos;
}

}  // namespace

bool IsAccessCommand(const std::string& command) { return SecretWordAt(command, FirstWordStart(command)); }

std::string LoggableCommand(const std::string& command) {
    const std::size_t start = FirstWordStart(command);
    if (!SecretWordAt(command, start)) return command;
    return command.substr(start, kSecretWordLength) + kMask;
}

std::string LoggableReply(const std::string& command, const std::string& reply) {
    const std::size_t start = FirstWordStart(reply);
    const bool secretEcho = SecretWordAt(reply, start);
    if (!secretEcho && !IsAccessCommand(command)) return reply;
    const std::size_t echoEnd = WordEnd(reply, start);
    std::string shown = reply.substr(start, echoEnd - start);
    if (secretEcho && shown.size() > kSecretWordLength) shown = shown.substr(0, kSecretWordLength) + kMask;
    const std::size_t statusStart = reply.find_first_not_of(' ', echoEnd);
    if (statusStart == std::string::npos) return shown;
    const std::size_t statusEnd = WordEnd(reply, statusStart);
    if (!IsStatusWord(reply.substr(statusStart, statusEnd - statusStart))) return shown;
    return shown + reply.substr(echoEnd, statusEnd - echoEnd);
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
