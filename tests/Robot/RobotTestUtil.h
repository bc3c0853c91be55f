#pragma once
// Cards from short texts, seeded deals and the checks every robot play must pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Server/CServerLogic.h"

namespace robot_test {

using Cards = std::vector<BYTE>;

// "3 3 4 10 J Q K A 2 X D": X the small joker, D the big one. A rank repeated
// takes the next colour; "*7" is a 7 of colour 3 (handy for wild cards).
inline Cards ParseCards(const std::string& text) {
    Cards cards;
    int used[16] = {};
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        int value = 0;
        if (token == "X") {
            cards.push_back(CARD_SMALL_JOKER);
            continue;
        }
        if (token == "D") {
            cards.push_back(CARD_BIG_JOKER);
            continue;
        }
        if (token == "J")
            value = 11;
        else if (token == "Q")
            value = 12;
        else if (token == "K")
            value = 13;
        else if (token == "A")
            value = 1;
        else
            value = std::atoi(token.c_str());
        const int colour = used[value]++ % 4;
        cards.push_back(static_cast<BYTE>((colour << 4) | value));
    }
    return cards;
}

// True when every card of the play (substitutes taken back) is a distinct card of the hand.
inline bool IsMadeOfHand(const CLandLogic& logic, const BYTE* play, BYTE count, const BYTE* hand,
                         BYTE handCount) {
    Cards left(hand, hand + handCount);
    for (BYTE i = 0; i < count; ++i) {
        const BYTE card = logic.GetOriginalCard(play[i]);
        const auto it = std::find(left.begin(), left.end(), card);
        if (it == left.end()) return false;
        left.erase(it);
    }
    return true;
}

// A seeded deal of three 17-card hands and three bottom cards.
struct Deal {
    BYTE hands[3][MAX_CARD_COUNT] = {};
    BYTE counts[3] = {};
    BYTE back[3] = {};
};

inline Deal MakeDeal(const long seed) {
    srand48(seed);
    BYTE deck[FULL_CARD_COUNT];
    CLandLogic::RandCardList(deck, FULL_CARD_COUNT);
    Deal deal;
    for (int c = 0; c < 3; ++c) {
        std::copy(deck + c * 17, deck + c * 17 + 17, deal.hands[c]);
        deal.counts[c] = 17;
    }
    std::copy(deck + 51, deck + 54, deal.back);
    return deal;
}

}  // namespace robot_test
