#pragma once
// Readable card text for tools and tests: "3 3 4 J Q K A 2 SJ BJ", a suit letter
// after the rank where it matters (d c h s for colours 0..3, "10h"), "*" after
// the rank for a wild card played as that rank ("A*h"), or hex bytes ("0x4E").

#include <string>
#include <string_view>
#include <vector>

#include "Logic/CardDefine.h"

namespace cardtext {

// Parses a list of cards; cards without a suit take the lowest colour not yet
// used for their value. False with a message for anything that is not a card,
// a card named twice or more than twenty cards.
bool ParseCards(std::string_view text, std::vector<BYTE>& out, std::string& error);

std::string FormatCard(BYTE cbCard, bool bSuit);
std::string FormatCards(const BYTE cbCards[], std::size_t nCount, bool bSuit);
std::string FormatHex(const BYTE cbCards[], std::size_t nCount);
const char* TypeName(BYTE cbType);

}  // namespace cardtext
