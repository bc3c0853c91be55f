/*
 * Trims typed text and checks its form byte by byte, keeping no state between calls; IsMobilePhone
 * builds on IsDigits, and IsEmail on IsPrintable.
 */
#include "Hall/HallWindow/HallTexts.h"

#include <algorithm>

namespace HallTexts {

std::string Trim(const std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    // A text that is empty or all spaces ends here, before npos could enter the length sum.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

bool IsDigits(const std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](const char c) { return c >= '0' && c <= '9'; });
}

bool IsMobilePhone(const std::string_view text) {
    return text.size() == 11 && text[0] == '1' && IsDigits(text);
}

bool IsEmail(const std::string_view text) {
    const size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos)
        return false;
    const size_t dot = text.find('.', at + 2);
    return dot != std::string_view::npos && dot + 1 < text.size() && IsPrintable(text) &&
           text.find(' ') == std::string_view::npos;
}

bool IsPrintable(const std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](const char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

}  // namespace HallTexts
