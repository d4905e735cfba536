#include "files/rc4.h"

#include <utility>

Rc4::Rc4(const std::string& key) : keyed_(!key.empty()) {
    for (int n = 0; n < 256; ++n) s_[n] = static_cast<unsigned char>(n);
    if (!keyed_) return;
    unsigned j = 0;
    for (int n = 0; n < 256; ++n) {
        j = (j + s_[n] + static_cast<unsigned char>(key[n % key.size()])) & 0xFF;
        std::swap(s_[n], s_[j]);
    }
}

void Rc4::Apply(unsigned char* buffer, std::size_t length) {
    if (!keyed_) return;
    unsigned a = i_, j = j_;
    for (std::size_t n = 0; n < length; ++n) {
        a = (a + 1) & 0xFF;
        j = (j + s_[a]) & 0xFF;
        std::swap(s_[a], s_[j]);
        buffer[n] ^= s_[(s_[a] + s_[j]) & 0xFF];
    }
    i_ = a;
    j_ = j;
}

std::size_t Rc4Crypt(const std::string& key, unsigned char* buffer, std::size_t length) {
    Rc4(key).Apply(buffer, length);
    return length;
}
