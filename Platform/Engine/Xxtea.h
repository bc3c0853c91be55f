#pragma once
// XXTEA (corrected block TEA) over byte strings, in the common framing: the
// data is read as little-endian 32-bit words with its byte length appended as
// one more word, and the key is cut or padded with zero bytes to 16 bytes.
// Deciphering checks that framing and refuses data that does not carry it.
// Empty data stays empty both ways.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::xxtea {

std::vector<uint8_t> encrypt(std::string_view data, std::string_view key);
// False (and out empty) when the data is not a whole number of words, too
// short, or its length word does not fit: a wrong key or damaged data.
bool decrypt(std::string_view data, std::string_view key, std::string& out);

}  // namespace engine::xxtea
