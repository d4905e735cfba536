#include "dialogs/config_lists.h"

#include <set>

#include "base/decimal_number.h"
#include "base/text_util.h"

namespace {

// Box positions from the first colour-space box.
constexpr int kPlainDifferenceBox = 22;  // "dE*": the difference entries stand for it
bool HasDifferenceForm(int position) {
    return (position >= 1 && position <= 7) || (position >= 10 && position <= 18);
}

}  // namespace

std::string Bounded(const std::string& text, std::size_t limit) { return text.substr(0, limit); }

std::vector<std::string> ColorSpaceEntries(const std::vector<CheckedBox>& checked) {
    std::vector<std::string> entries;
    for (const CheckedBox& box : checked) {
        if (box.position == kPlainDifferenceBox) continue;
        entries.push_back(box.text);
        // A box at position 10 gives two neighbouring entries, one at position 8 only its own
        // text.
        if (HasDifferenceForm(box.position)) entries.push_back("d" + box.text);
    }
    return entries;
}

int EntryStartingWith(const std::vector<std::string>& entries, const std::string& text) {
    if (text.empty()) return 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].compare(0, text.size(), text) == 0) return static_cast<int>(i);
    return 0;
}

int EntryEqualNoCase(const std::vector<std::string>& entries, const std::string& text) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (EqualsIgnoringCase(entries[i], text)) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> TransformEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    // The bound includes the end so that the last item needs no semicolon. "OFF;;B" gives "OFF" at
    // 0 to 3, nothing at 4, "B" at 5 to 6, then start is 7 and the loop ends.
    while (start <= list.size() && entries.size() < kMaxListEntries) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) entries.push_back(Bounded(list.substr(start, end - start), kMaxTransformName));
        start = end + 1;
    }
    return entries;
}

std::vector<std::string> DeviceEntries(const std::vector<std::string>& names) {
    std::vector<std::string> entries;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (entries.size() == kMaxListEntries) break;
        // Cutting comes before the duplicate test, so names that differ only past the limit count
        // as one.
        const std::string entry = Bounded(name, kMaxDeviceName);
        if (!entry.empty() && seen.insert(entry).second) entries.push_back(entry);
    }
    return entries;
}

std::string FlagText(const std::vector<bool>& flags) {
    std::string text;
    for (bool on : flags) text += on ? '1' : '0';
    return text;
}

bool FlagSet(const std::string& flags, std::size_t i) { return i < flags.size() && flags[i] == '1'; }

std::string TargetText(const std::string& payload) {
    const double value = ParseDecimalDouble(payload);
    // A value too large for the box is shown as what it is, not as 300 digits.
    if (value > 1e9 || value < -1e9) return FormatGeneral(value, 6);
    return FormatFixed(value, 2);
}
