// What the configuration dialog puts into its drop-down lists, and how it finds an
// entry again. Portable: no Windows header, so the rules are tested natively.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Limits for texts that come from the instrument or the system before they reach a
// list, a stored setting or a command line.
constexpr std::size_t kMaxListEntries = 64;
constexpr std::size_t kMaxTransformName = 63;
constexpr std::size_t kMaxDeviceName = 247;  // a Bluetooth device name without its terminator

// The first `limit` characters of a text.
std::string Bounded(const std::string& text, std::size_t limit);

// One checked colour-space box: its position from the first box (0 to 25) and the text
// it shows (which the language file may have replaced).
struct CheckedBox {
    int position;
    std::string text;
};

// The colour-space list for the checked boxes, in box order: each box adds its text,
// except the plain colour difference, which adds nothing; the boxes with a difference
// form add it next, with a lower-case "d" in front ("L*a*b*" then "dL*a*b*").
std::vector<std::string> ColorSpaceEntries(const std::vector<CheckedBox>& checked);

// The entry to select after a rebuild: the first that begins with `remembered`; 0 when
// nothing was remembered, nothing matches or the list is empty.
int EntryStartingWith(const std::vector<std::string>& entries, const std::string& text);

// Position of the entry equal to `text` with letter case ignored; -1 when none is.
int EntryEqualNoCase(const std::vector<std::string>& entries, const std::string& text);

// The transform list of the instrument object ("OFF;A;B") as list entries: empty items
// dropped, each name cut to kMaxTransformName, at most kMaxListEntries.
std::vector<std::string> TransformEntries(const std::string& list);

// Paired device names for the device list: cut to kMaxDeviceName, empty and repeated
// names dropped, at most kMaxListEntries.
std::vector<std::string> DeviceEntries(const std::vector<std::string>& names);

// "0"/"1" per flag, in order.
std::string FlagText(const std::vector<bool>& flags);

// Flag i of a stored flag text; characters past its end count as "0".
bool FlagSet(const std::string& flags, std::size_t i);

// The UV whiteness target as the edit box shows it ("%.2f"), read and written with a
// decimal point whatever the locale; a reply that is no number shows "0.00".
std::string TargetText(const std::string& payload);
