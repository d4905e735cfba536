// The value forms of a job source line and the bounded copies into the fixed fields
// that hold them; numbers are read with base/decimal_number.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/fixed_text.h"

// Most fixed texts of the job hold 42 characters.
constexpr size_t kJobTextLength = 42;

// Values of six characters or more become their first 42 characters, and then lose a
// last backslash that has fewer than five characters after it, with what follows it,
// so no "\u" escape is left incomplete at the end.
std::string CutItemValue(const std::string& value);

// Every blank becomes "_".
std::string BlanksToUnderscores(std::string text);

// The fields of a comma-separated list; runs of commas count as one separator and
// empty fields are skipped.
std::vector<std::string> SplitList(const std::string& value);
