#pragma once
// Plays in words for tools and the terminal game: what a play is ("a pair of 5s", "a hard
// bomb of 7s", "a single line from 3 to 7") and why a play is refused on a turn ("a soft bomb
// does not beat a hard bomb"). The rules object gives the wild card.

#include <string>

#include "Logic/CLandLogic.h"

namespace cardtext {

// A recognised play (normalized, as the rules store it) in words.
std::string DescribePlay(const tagOutCardResult& play);
// Empty when VerdictOutCard accepts the cards on the turn (count 0: a lead); else why not.
std::string WhyRefused(const CLandLogic& logic, const BYTE cbCards[], BYTE cbCount,
                       const BYTE cbTurnCards[], BYTE cbTurnCount, BYTE cbTurnType);

}  // namespace cardtext
