// RC4 stream cipher, as published: key scheduling over the key bytes, then the
// keystream applied from its first byte (none discarded). The same call deciphers.
#pragma once

#include <cstddef>
#include <string>

// The cipher's state, for data that comes in pieces: applying it to the pieces in
// order gives the bytes that one call over the whole would give.
class Rc4 {
public:
    // An empty key gives no keystream: Apply then leaves the bytes as they are.
    explicit Rc4(const std::string& key);
    void Apply(unsigned char* buffer, std::size_t length);

private:
    unsigned char s_[256];
    unsigned i_ = 0, j_ = 0;
    bool keyed_;
};

// Applies RC4 under `key` to `length` bytes of `buffer` in place and returns `length`.
std::size_t Rc4Crypt(const std::string& key, unsigned char* buffer, std::size_t length);
