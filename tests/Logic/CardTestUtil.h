#pragma once
// Small helpers for the card tests: cards from readable text, plays as text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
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

// FNV-1a over bytes: one value for the results of many seeded situations.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void Mix(const void* p, const std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            value ^= b[i];
            value *= 1099511628211ull;
        }
    }
};

// The deck dealt as 20, 17 and 17 cards (the landlord, chair 0, holds the bottom).
inline void DealHands(const std::vector<BYTE>& deck, BYTE hands[3][MAX_CARD_COUNT],
                      BYTE counts[3]) {
    counts[0] = 20;
    counts[1] = 17;
    counts[2] = 17;
    std::copy(deck.begin(), deck.begin() + 20, hands[0]);
    std::copy(deck.begin() + 20, deck.begin() + 37, hands[1]);
    std::copy(deck.begin() + 37, deck.end(), hands[2]);
}

// The cards of a hand whose bit of one random draw is set.
inline BYTE RandomPart(std::mt19937& rng, const BYTE* hand, const BYTE n,
                       BYTE part[MAX_CARD_COUNT]) {
    BYTE m = 0;
    const unsigned mask = rng();
    for (int i = 0; i < n; ++i)
        if (mask & (1u << i)) part[m++] = hand[i];
    return m;
}

// Plays the three hands by least plays, chair 0 first, until one is empty (at
// most 200 turns); before each turn visit(turn, chair) sees the table, the
// turn null for a lead.
template <typename Visit>
void PlayByLeastPlays(const CLandLogic& logic, BYTE hands[3][MAX_CARD_COUNT], BYTE counts[3],
                      Visit&& visit) {
    tagOutCardResult turn{};
    int owner = 0;
    for (int chair = 0, step = 0; step < 200; chair = (chair + 1) % 3, ++step) {
        if (chair == owner) turn.cbCardCount = 0;
        const tagOutCardResult* const pTurn = turn.cbCardCount ? &turn : nullptr;
        visit(pTurn, chair);
        tagOutCardResult play;
        if (!logic.SearchOutCard(hands[chair], counts[chair], pTurn, &play)) continue;
        logic.RemoveCard(play.cbResultCard, play.cbCardCount, hands[chair], counts[chair]);
        counts[chair] = static_cast<BYTE>(counts[chair] - play.cbCardCount);
        if (counts[chair] == 0) break;
        turn = play;
        owner = chair;
    }
}
