// Bounded copies into the fixed-size text fields of records.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Copies at most N - 1 bytes of `text` into `field` and terminates it.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    memcpy(field, text.data(), n);
    field[n] = '\0';
}
