/*
 * Applies the RC4 keystream to a buffer in place, rebuilding the state from the key on each call,
 * so a second call does not continue the first.
 */
#include "files/rc4.h"

#include <utility>

std::size_t Rc4Crypt(const std::string& key, unsigned char* buffer, std::size_t length) {
    // Also keeps the modulo below from dividing by zero.
    if (key.empty()) return length;
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    unsigned a = 0;
    j = 0;
    for (std::size_t n = 0; n < length; ++n) {
        a = (a + 1) & 0xFF;
        j = (j + s[a]) & 0xFF;
        std::swap(s[a], s[j]);
        buffer[n] ^= s[(s[a] + s[j]) & 0xFF];
    }
    return length;
}
