#include "link/busy_poll.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "base/decimal_number.h"
#include "base/text_util.h"

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Skips blanks, then takes one word. False when no word is left.
bool TakeWord(const char*& p, std::string* word) {
    while (*p != '\0' && IsBlank(*p)) ++p;
    if (*p == '\0') return false;
    const char* start = p;
    while (*p != '\0' && !IsBlank(*p)) ++p;
    if (word != nullptr) word->assign(start, p);
    return true;
}

// The literal " 0x" then "%x": blanks, the two characters, then a hexadecimal number
// as strtoul reads it with a 32-bit unsigned long (which, like %x, skips blanks and
// takes a sign and a prefix). A negative number wraps modulo 2^32; one beyond 32 bits
// reads as strtoul's out-of-range value 0xFFFFFFFF, never as its low bits.
bool TakeStatus(const char*& p, unsigned& status) {
    while (*p != '\0' && IsBlank(*p)) ++p;
    if (p[0] != '0' || p[1] != 'x') return false;
    p += 2;
    const std::string rest(p);
    size_t pos = 0;
    std::int64_t value = 0;
    if (!ScanInteger(rest, pos, 16, value)) return false;
    std::uint32_t wrapped = 0;
    status = ToUnsigned32(value, wrapped) ? wrapped : UINT32_MAX;
    p += pos;
    return true;
}

bool TakeInt(const char*& p, int& value) {
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p) return false;
    value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    p = end;
    return true;
}

}  // namespace

bool ReadBusyReply(const std::string& reply, BusyReply& out) {
    const char* p = reply.c_str();
    BusyReply r;
    if (!TakeWord(p, &r.word) || !TakeStatus(p, r.status) || !TakeInt(p, r.waitMs) || !TakeInt(p, r.totalMs))
        return false;
    out = r;
    return true;
}

bool ReadPollStatus(const std::string& reply, unsigned& status) {
    const char* p = reply.c_str();
    return TakeWord(p, nullptr) && TakeStatus(p, status);
}

std::string NthWord(const std::string& text, int n) {
    const char* p = text.c_str();
    std::string word;
    for (int i = 0; i < n; ++i) {
        if (!TakeWord(p, &word)) return std::string();
    }
    return word;
}

namespace {

// The first word of the text part: blanks skipped, then up to a blank or the "|".
std::string FirstTextWord(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != '|' && text[end] != '\0' && !IsBlank(text[end])) ++end;
    return text.substr(start, end - start);
}

}  // namespace

bool ReplyAnswersCommand(const std::string& command, const std::string& reply) {
    const std::string sent = FirstTextWord(command);
    const std::string echo = FirstTextWord(reply);
    // A command with no text before its binary part has no echo word to look for.
    return sent.empty() || EqualsIgnoringCase(sent, echo);
}

PollSchedule::PollSchedule(const PollConstants& constants, int waitMs, int totalMs) : constants_(constants) {
    const long long wait = waitMs < 0 ? 0 : waitMs;
    budgetMs_ = static_cast<long long>(totalMs) - wait;
    waitMs_ = static_cast<unsigned>(wait);
    timeoutMs_ = budgetMs_ > 0 ? static_cast<unsigned>(budgetMs_) : constants_.floorMs;
}

void PollSchedule::AfterPoll(long long measuredMs) {
    budgetMs_ -= constants_.budgetByWait ? static_cast<long long>(waitMs_) : measuredMs;
    timeoutMs_ = budgetMs_ > static_cast<long long>(constants_.floorMs) ? static_cast<unsigned>(budgetMs_)
                                                                         : constants_.floorMs;
    waitMs_ = constants_.laterWaitMs;
}
