#pragma once
// Small helpers for the card tests: cards from readable text, plays as text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Logic/CLandLogic.h"
#include "Logic/CardText.h"

inline std::vector<BYTE> Cards(const std::string& text) {
    std::vector<BYTE> cards;
    std::string error;
    EXPECT_TRUE(cardtext::ParseCards(text, cards, error)) << text << ": " << error;
    return cards;
}

inline std::string Text(const BYTE* cards, const std::size_t n) {
    return cardtext::FormatCards(cards, n, false);
}
inline std::string Text(const tagOutCardResult& r) {
    return Text(r.cbResultCard, r.cbCardCount);
}
inline BYTE Count(const std::vector<BYTE>& v) {
    return static_cast<BYTE>(v.size());
}

// The wild card of a rank given as text ("7"), or none for "".
inline BYTE WildOf(const std::string& rank) {
    if (rank.empty()) return 0;
    return Cards(rank)[0];
}

// A turn as the table keeps it: the normalized reading of its cards.
inline tagOutCardResult Turn(const CLandLogic& logic, const std::string& text) {
    const std::vector<BYTE> cards = Cards(text);
    CardResultArray list;
    logic.GetCardType(cards.data(), Count(cards), &list);
    tagOutCardResult turn{};
    if (list.GetCount() > 0) turn = list[0];
    return turn;
}
