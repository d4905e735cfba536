// Text helpers shared by the subsystems, free of any system call: case, splitting
// into tokens and the "\u" escapes that carry characters outside the narrow range
// through narrow texts. Case is the C locale's, so only A-Z and a-z change.
#pragma once

#include <string>
#include <vector>

std::string ToLower(std::string text);
std::string ToUpper(std::string text);
bool EqualsIgnoringCase(const std::string& a, const std::string& b);
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix);
bool Contains(const std::string& text, const std::string& part);

// The tokens of `text` separated by any of the `delimiters`; runs of delimiters count
// as one, leading and trailing delimiters give nothing.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters);

// A backslash, "u" and exactly four hexadecimal digits become that UTF-16 unit; every
// other byte becomes the unit of the same value (the bytes are read as ISO 8859-1).
std::wstring UnescapeToWide(const std::string& text);

// The escapes of a language-file value: every "\t" becomes a tab, then every "\n" a
// line feed, then every "\r" a carriage return.
std::wstring ExpandControlEscapes(const std::wstring& text);

// The narrow text with every byte below 0x20, every byte from 0x80 up and every
// question mark replaced by "_".
std::string ReplaceUnsafeNarrowBytes(const std::string& text);
