// The reply grammar every sender of instrument commands parses: an echo word, a
// status word written in hexadecimal with "0x", then the payload, and optionally "|"
// followed by binary bytes.
//
// No Windows header here: the native build tests this file.
#pragma once

#include <string>

// The reply's second blank-delimited word as a hexadecimal number ("0x" accepted);
// -1 when there is no such word or it does not read as a number.
int ParseReplyStatus(const std::string& reply);

// Everything after the one character that ends the second word, unchanged (further
// blanks, "|" and binary bytes included); empty when the reply has fewer than two
// words or nothing follows the second word.
std::string ReplyPayload(const std::string& reply);

// The status poll "meas done?", in any letter case, whole.
bool IsStatusPollCommand(const char* command);

// A reply as the host's pass-through returns it: with a "|" after the first byte, the
// text up to and including that "|" followed by every later byte as "%02X";
// otherwise the reply up to its first zero byte.
std::string HostReplyText(const std::string& reply);

// The binary part of a command for the Debug 2 trace: `text` (the command up to its
// "|"), "|", and each byte after the "|" up to `length` as "%02X". A secret command
// ("access") shows only its masked text, as in every other log line.
std::string BinaryTraceLine(const char* command, const std::string& text, int length);
