/*
 * Both directions take the same path: bytes are packed into words, the key becomes four words, the
 * whole vector is mixed in place, and the words are unpacked low byte first. Encode and Decode
 * must stay exact mirrors, with the same round count, Mix arguments and kDelta, or one cannot read
 * what the other wrote. No state is kept between calls.
 */
#include "Engine/Xxtea.h"

#include <array>

namespace engine::xxtea {

namespace {

constexpr uint32_t kDelta = 0x9e3779b9u;
using Key = std::array<uint32_t, 4>;

Key MakeKey(const std::string_view key) {
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < key.size() && i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(key[i]);
    Key k{};
    for (size_t i = 0; i < 4; ++i)
        k[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
               static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
    return k;
}

// Five bytes give two words, the second holding one byte and three zeros; withLength adds a third
// word of value 5.
std::vector<uint32_t> ToWords(const std::string_view data, const bool withLength) {
    const size_t n = (data.size() + 3) / 4;
    std::vector<uint32_t> words(n + (withLength ? 1 : 0), 0);
    for (size_t i = 0; i < data.size(); ++i)
        words[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << (8 * (i % 4));
    if (withLength) words[n] = static_cast<uint32_t>(data.size());
    return words;
}

uint32_t Mix(const uint32_t y, const uint32_t z, const uint32_t sum, const size_t p,
             const uint32_t e, const Key& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void Encode(std::vector<uint32_t>& v, const Key& k) {
    const size_t n = v.size();
    if (n < 2) return;
    // Short input gets more rounds: 32 for two words, 6 for 53 or more.
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0, z = v[n - 1], y;
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += Mix(y, z, sum, p, e, k);
        }
        y = v[0];
        z = v[n - 1] += Mix(y, z, sum, p, e, k);
    }
}

// Runs Encode backwards: sum starts at its final value, wrapping modulo 2^32, and words are
// restored from last to first, so Mix sees the same neighbours as when that word was encoded.
void Decode(std::vector<uint32_t>& v, const Key& k) {
    const size_t n = v.size();
    if (n < 2) return;
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = rounds * kDelta, y = v[0], z;
    while (rounds-- > 0) {
        const uint32_t e = (sum >> 2) & 3;
        size_t p = n - 1;
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mix(y, z, sum, p, e, k);
        }
        z = v[n - 1];
        y = v[0] -= Mix(y, z, sum, p, e, k);
        sum -= kDelta;
    }
}

}  // namespace

std::vector<uint8_t> encrypt(const std::string_view data, const std::string_view key) {
    if (data.empty()) return {};
    std::vector<uint32_t> words = ToWords(data, true);
    Encode(words, MakeKey(key));
    std::vector<uint8_t> out(words.size() * 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return out;
}

bool decrypt(const std::string_view data, const std::string_view key, std::string& out) {
    out.clear();
    if (data.empty()) return true;
    if (data.size() < 8 || data.size() % 4 != 0) return false;
    std::vector<uint32_t> words = ToWords(data, false);
    Decode(words, MakeKey(key));
    const size_t room = (words.size() - 1) * 4;
    const uint32_t length = words.back();
    // Padding is at most three bytes, so with two data words only lengths 5 to 8 pass. Testing
    // length > room first keeps length + 3 from wrapping.
    if (length > room || length + 3 < room) return false;
    out.resize(length);
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
    return true;
}

}  // namespace engine::xxtea
