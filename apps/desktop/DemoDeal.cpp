/*
 * Builds the deck as bytes with the colour in the high nibble and the value in the low one, and
 * orders hands by rank.
 */
#include "DemoDeal.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace desktop {
namespace {

constexpr uint8_t kSmallJoker = 0x4E;
constexpr uint8_t kBigJoker = 0x4F;
constexpr int kColours = 4;
constexpr int kValues = 13;

}  // namespace

// Only the low nibble counts: a 3 gives 0, a K (13) gives 10, and the jokers' 14 and 15 give 13
// and 14.
int DemoDeal::rankOf(const uint8_t card) {
    const int value = card & 0x0F;
    if (value == 1) return 11;          // A
    if (value == 2) return 12;          // 2
    if (value >= 14) return value - 1;  // jokers: 13, 14
    return value - 3;
}

void DemoDeal::sortForHand(std::vector<uint8_t>& cards) {
    std::sort(cards.begin(), cards.end(), [](const uint8_t a, const uint8_t b) {
        const int ra = rankOf(a), rb = rankOf(b);
        // Equal ranks fall back to the colour bits, so distinct cards never tie.
        return ra != rb ? ra > rb : (a & 0x70) > (b & 0x70);
    });
}

std::vector<uint8_t> DemoDeal::deal(const long seed) {
    std::vector<uint8_t> deck;
    for (int colour = 0; colour < kColours; ++colour)
        for (int value = 1; value <= kValues; ++value)
            deck.push_back(static_cast<uint8_t>((colour << 4) | value));
    deck.push_back(kSmallJoker);
    deck.push_back(kBigJoker);
    srand48(seed);
    // Fisher-Yates from the top; i + 1 lets a card stay where it is.
    for (size_t i = deck.size() - 1; i > 0; --i)
        std::swap(deck[i], deck[static_cast<size_t>(lrand48()) % (i + 1)]);
    std::vector<uint8_t> hand(deck.begin(), deck.begin() + kHandCards);
    sortForHand(hand);
    return hand;
}

}  // namespace desktop
