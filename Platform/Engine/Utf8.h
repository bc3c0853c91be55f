#pragma once
// UTF-8 helpers. A byte that does not start a valid sequence counts as one
// character on its own, so broken text never loops or overruns.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// The characters of a text, each as its bytes.
std::vector<std::string_view> split(std::string_view text);
size_t length(std::string_view text);
// The first n characters.
std::string prefix(std::string_view text, size_t n);
// True for characters drawn about square (CJK and other wide scripts).
bool isWide(std::string_view character);
// The code point of one character as split() gives it; U+FFFD for a broken one.
uint32_t codepoint(std::string_view character);

}  // namespace engine::utf8
