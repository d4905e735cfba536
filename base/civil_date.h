// Calendar dates of the proleptic Gregorian calendar from day counts, without the C
// library's time functions (no time zone, any year).
//
// No Windows header here: the native build tests this file.
#pragma once

// The date `days` days after 1 January 1970 (negative: before it).
void CivilFromDays(long long days, int& year, int& month, int& day);
