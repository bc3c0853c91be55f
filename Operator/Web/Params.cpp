/*
 * Checks request parameters and turns them into typed values. Each getter fetches the raw value
 * through required, tests its form and throws BadRequest, naming the parameter, when it does not
 * fit. The variants with a fallback use it for an absent parameter; one that is present but
 * malformed still throws.
 */
#include "Web/Params.h"

#include <charconv>

namespace op {

// Accepts well-formed UTF-8 without ASCII control characters, line ends and tabs included. An
// empty text passes.
bool IsCleanText(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        // The lead byte tells the length and gives the first bits: for C3 A9 the length is 2 and
        // cp starts at 3, then (3 << 6) | 0x29 makes 0xE9.
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence would run past the end of the text.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        // Smallest code point for each length, so that a character has one spelling: C0 80 decodes
        // to 0, below 0x80, and is refused. Surrogates and values past 0x10ffff are no characters
        // either.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

// Returns a reference into the request body, not a copy.
const std::string& Params::required(const char* const name) const {
    const std::string* v = m_body.find(name);
    if (v == nullptr) throw BadRequest(std::string("missing parameter ") + name);
    return *v;
}

int64_t Params::integer(const char* const name, const int64_t lo, const int64_t hi) const {
    const std::string& v = required(name);
    int64_t out = 0;
    // from_chars takes no leading space or '+', and reports overflow in ec. It stops at the first
    // other character, so "12x" is caught by comparing end.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size())
        throw BadRequest(std::string("parameter ") + name + " is not a number");
    if (out < lo || out > hi) throw BadRequest(std::string("parameter ") + name + " out of range");
    return out;
}

// The fallback is not held to the range.
int64_t Params::integerOr(const char* const name, const int64_t fallback, const int64_t lo,
                          const int64_t hi) const {
    return has(name) ? integer(name, lo, hi) : fallback;
}

std::string Params::text(const char* const name, const size_t maxBytes) const {
    const std::string& v = required(name);
    if (v.size() > maxBytes) throw BadRequest(std::string("parameter ") + name + " too long");
    if (!IsCleanText(v)) throw BadRequest(std::string("parameter ") + name + " is not clean text");
    return v;
}

std::string Params::textOr(const char* const name, const size_t maxBytes,
                           const std::string& fallback) const {
    return has(name) ? text(name, maxBytes) : fallback;
}

std::string Params::digest(const char* const name) const {
    std::string v = required(name);
    if (v.size() != 32) throw BadRequest(std::string("parameter ") + name + " is not a digest");
    for (char& c : v) {
        // Lowered before the check, so digests that differ in letter case come out equal.
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            throw BadRequest(std::string("parameter ") + name + " is not a digest");
    }
    return v;
}

// Takes 2 to 31 bytes from a fixed ASCII set; a byte of a multi-byte character is refused.
std::string Params::account(const char* const name) const {
    const std::string& v = required(name);
    if (v.size() < 2 || v.size() > 31)
        throw BadRequest(std::string("parameter ") + name + " has a bad length");
    for (const char c : v) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '@' || c == '-';
        if (!ok) throw BadRequest(std::string("parameter ") + name + " has a bad character");
    }
    return v;
}

}  // namespace op
