// RC4 stream cipher, as published: key scheduling over the key bytes, then the
// keystream applied from its first byte (none discarded). The same call deciphers.
#pragma once

#include <cstddef>
#include <string>

// Applies RC4 under `key` to `length` bytes of `buffer` in place and returns `length`.
// An empty key leaves the buffer as it is (RC4 has no keystream without a key).
std::size_t Rc4Crypt(const std::string& key, unsigned char* buffer, std::size_t length);
