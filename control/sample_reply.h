// Reading the replies of the stored-sample commands.
//
// No Windows header here: the native build tests this file.
#pragma once

#include <string>

// The time stamp of a whole "Sample Get TimeStamp" reply: echo and status words, then
// "hh:mm:ss mm/dd/yy" (or a four-digit year). Fills year, month, day, hour, minute,
// second, a year below 1000 counted from 2000, only when all six numbers are there.
bool ParseSampleTimeStamp(const std::string& reply, int (&stamp)[6]);
