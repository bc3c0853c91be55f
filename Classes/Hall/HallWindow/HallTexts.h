#pragma once
// Checks of what the player types on the hall screens.

#include <string>
#include <string_view>

namespace HallTexts {

// Without the spaces at either end.
std::string Trim(std::string_view text);
bool IsDigits(std::string_view text);
// Eleven digits, the first 1.
bool IsMobilePhone(std::string_view text);
// Something like name@host.domain.
bool IsEmail(std::string_view text);
// No control characters (a text that goes into a single line).
bool IsPrintable(std::string_view text);

}  // namespace HallTexts
