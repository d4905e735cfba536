#include "control/command_reply.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/decimal_number.h"
#include "base/log_format.h"

namespace {

// Start and end of the word at or after `from`, blanks before it skipped; false
// when only blanks are left.
bool NextWord(const std::string& text, std::size_t from, std::size_t& start, std::size_t& end) {
    start = text.find_first_not_of(' ', from);
    if (start == std::string::npos) return false;
    end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    return true;
}

// The unsigned parameter matters: a negative char would be widened to an int and print as
// FFFFFFxx, of which only the first two digits would fit.
void AppendHex(std::string& out, unsigned char byte) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", byte);
    out.append(pair, 2);
}

}  // namespace

int ParseReplyStatus(const std::string& reply) {
    std::size_t start, end;
    if (!NextWord(reply, 0, start, end) || !NextWord(reply, end, start, end)) return -1;
    const std::string word = reply.substr(start, end - start);
    // As strtoul reads it with a 32-bit unsigned long; beyond 32 bits it is out of range.
    size_t pos = 0;
    std::int64_t value = 0;
    std::uint32_t status = 0;
    if (!ScanInteger(word, pos, 16, value) || !ToUnsigned32(value, status)) return -1;
    return static_cast<int>(status);
}

std::string ReplyPayload(const std::string& reply) {
    std::size_t start, end;
    if (!NextWord(reply, 0, start, end) || !NextWord(reply, end, start, end)) return std::string();
    // `end` is the character that ends the second word; the payload starts after it.
    if (end + 1 >= reply.size()) return std::string();
    return reply.substr(end + 1);
}

bool IsStatusPollCommand(const char* command) {
    static const char kPoll[] = "meas done?";
    if (!command || std::strlen(command) != sizeof kPoll - 1) return false;
    for (std::size_t i = 0; i + 1 < sizeof kPoll; ++i) {
        char c = command[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kPoll[i]) return false;
    }
    return true;
}

std::string HostReplyText(const std::string& reply) {
    const std::size_t bar = reply.find('|');
    // A bar in first position counts as no bar. Going through c_str() is what cuts the text at its
    // first zero byte.
    if (bar == std::string::npos || bar == 0) return std::string(reply.c_str());
    std::string out = reply.substr(0, bar + 1);
    out.reserve(bar + 1 + 2 * (reply.size() - bar - 1));
    for (std::size_t i = bar + 1; i < reply.size(); ++i) AppendHex(out, static_cast<unsigned char>(reply[i]));
    return out;
}

std::string BinaryTraceLine(const char* command, const std::string& text, int length) {
    // Must come before any byte is appended, or the secret's binary part would reach the log.
    if (IsAccessCommand(text)) return LoggableCommand(text);
    std::string line = text + "|";
    // Starts one past the "|", so `text` must be as long as the command's part before it, and
    // `command` must hold `length` bytes, zero bytes included.
    for (int i = static_cast<int>(text.size()) + 1; i < length; ++i)
        AppendHex(line, static_cast<unsigned char>(command[i]));
    return line;
}
