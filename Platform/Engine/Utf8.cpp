/*
 * Walks text one UTF-8 sequence at a time. split, length and prefix all step by sequenceLength, so
 * they agree on where characters begin. It returns at least 1, which keeps their loops moving
 * through broken bytes.
 */
#include "Engine/Utf8.h"

namespace engine::utf8 {
namespace {

size_t sequenceLength(const std::string_view s, const size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    // Other bytes, such as stray continuation bytes or 0xC0, keep length 1.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    // Must come before the continuation bytes are read. The cut-off pair E2 82 counts as two
    // characters.
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

std::vector<std::string_view> split(const std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceLength(text, i);
        // The views point into the caller's text, which must outlive them.
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

size_t length(const std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += sequenceLength(text, i)) ++count;
    return count;
}

std::string prefix(const std::string_view text, const size_t n) {
    size_t i = 0;
    for (size_t count = 0; i < text.size() && count < n; ++count) i += sequenceLength(text, i);
    return std::string(text.substr(0, i));
}

bool isWide(const std::string_view character) {
    return character.size() >= 3;  // U+0800 and above: CJK, full-width forms, symbols
}

uint32_t codepoint(const std::string_view character) {
    constexpr uint32_t kReplacement = 0xFFFD;
    if (character.empty()) return kReplacement;
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return lead < 0x80 ? lead : kReplacement;
    if (sequenceLength(character, 0) != character.size()) return kReplacement;
    // Drops the length marker from the lead byte; each later byte adds six bits. E2 82 AC gives
    // 0x2, then 0x82, then 0x20AC.
    uint32_t cp = lead & (character.size() == 2 ? 0x1Fu : character.size() == 3 ? 0x0Fu : 0x07u);
    for (size_t k = 1; k < character.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(character[k]) & 0x3Fu);
    // Overlong forms and surrogates are not characters.
    const uint32_t least = character.size() == 2 ? 0x80 : character.size() == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace engine::utf8
