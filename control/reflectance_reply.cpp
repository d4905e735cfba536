#include "control/reflectance_reply.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

int ParseSpectralValues(const std::string& reply, float* values, int count) {
    std::istringstream words(reply);
    words.imbue(std::locale::classic());
    std::string word;
    for (int skip = 0; skip < 2; ++skip) {
        if (!(words >> word)) return 0;
    }
    int read = 0;
    while (read < count && words >> word) {
        std::istringstream number(word);
        number.imbue(std::locale::classic());
        double value = 0.0;
        // Narrowing a value beyond the float range is undefined; such a word reads as
        // one that is no number.
        if (!(number >> value) || std::fabs(value) > std::numeric_limits<float>::max()) value = 0.0;
        values[read++] = static_cast<float>(value);
    }
    return read;
}
