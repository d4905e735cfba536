// Small text helpers shared by the model, its command handlers and the control channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

std::string ToLower(std::string text);
std::string ToUpper(std::string text);
bool EqualsNoCase(const std::string& a, const std::string& b);

// Blank-separated words; runs of blanks count as one.
std::vector<std::string> SplitWords(const std::string& text);
std::string JoinWords(const std::vector<std::string>& words, std::size_t from = 0);

// Whole-text match without regard to case; '*' stands for any run of characters.
bool GlobMatch(const std::string& pattern, const std::string& text);

// %XX escapes for control-channel values: blanks, '%', '=' and bytes outside
// printable ASCII are escaped, so any payload fits in one word of a line.
std::string Escape(const std::string& raw);
// Undoes Escape; false on a malformed escape.
bool Unescape(const std::string& escaped, std::string& raw);

bool ParseInt(const std::string& text, long long& value, int base = 10);
// ParseInt, and false too for a number outside [low, high].
bool ParseIntInRange(const std::string& text, long long low, long long high, long long& value, int base = 10);

// Statuses travel as 32 bits of hex (0 to kStatusWordMax), so every int status reads back.
constexpr long long kStatusWordMax = 0xFFFFFFFF;
inline int StatusFromWord(long long word) { return static_cast<int>(static_cast<std::uint32_t>(word)); }

}  // namespace sim
