#pragma once
// Readable card text for tools and tests: "3 3 4 J Q K A 2 SJ BJ", a suit letter
// or symbol after the rank where it matters (d c h s or ♦ ♣ ♥ ♠ for colours 0..3,
// "10h", "10♥"), "*" after the rank for a wild card played as that rank ("A*h"),
// or hex bytes ("0x4E").

#include <string>
#include <string_view>
#include <vector>

#include "Logic/CardDefine.h"

namespace cardtext {

// One card of a list as written: without a suit the card has colour 0.
struct CardWord {
    BYTE cbCard;
    bool bSuited;  // a suit was given (jokers and hex bytes always count as given)
};
bool ParseCardWords(std::string_view text, std::vector<CardWord>& out, std::string& error);

// Parses a list of cards; cards without a suit take the lowest colour not yet
// used for their value. False with a message for anything that is not a card,
// a card named twice or more than twenty cards.
bool ParseCards(std::string_view text, std::vector<BYTE>& out, std::string& error);

std::string FormatCard(BYTE cbCard, bool bSuit);
std::string FormatCards(const BYTE cbCards[], std::size_t nCount, bool bSuit);
// Cards as a player reads them: the rank and its suit ("10♥", the jokers "SJ" and
// "BJ"); a wild card played as another rank is shown as the card it is and the
// rank it stands for ("J♠ as 5") when the wild card (any card of the wild rank) is
// given, else as "5*♠". A list holding such a card is separated by commas.
std::string ShowCard(BYTE cbCard, BYTE cbWild = 0);
std::string ShowCards(const BYTE cbCards[], std::size_t nCount, BYTE cbWild = 0);
// The rank of a card in words: "5", "J", "small joker".
std::string RankText(BYTE cbCard);
std::string FormatHex(const BYTE cbCards[], std::size_t nCount);
const char* TypeName(BYTE cbType);

}  // namespace cardtext
