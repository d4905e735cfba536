// Reading the values of one spectral set out of the instrument's "Meas Get" reply.
#pragma once

#include <string>

// Skips the reply's echo word and status word, then reads up to `count` blank-separated
// words as decimal numbers with a point, whatever the process's locale; a word that
// does not read as a number, or whose value no float holds, gives 0. Returns how many
// words were read: fewer than `count` when the reply ran out of words.
int ParseSpectralValues(const std::string& reply, float* values, int count);
