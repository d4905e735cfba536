// The profile signature that the instrument reports, decoded into one line per field.
// Field lengths come from the signature itself, so each is checked against the text.
//
// No Windows header here: the native build tests and fuzzes this file.
#pragma once

#include <optional>
#include <string>

// The report lines ("Creation Date = ...\r\n", ...) of a signature payload; nothing
// when a field runs past the end or a number or length is not hexadecimal.
std::optional<std::string> DecodeSignature(const std::string& signature);
