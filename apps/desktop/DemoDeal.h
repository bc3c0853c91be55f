#pragma once
// The demonstration hand: the 54 cards shuffled with lrand48 after
// srand48(seed), the first 17 taken and sorted as a hand is shown (biggest
// rank on the left: jokers, 2, A, K ... 3; within a rank the higher colour first).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace desktop {

class DemoDeal {
public:
    static constexpr size_t kHandCards = 17;

    static std::vector<uint8_t> deal(long seed);
    static void sortForHand(std::vector<uint8_t>& cards);
    // 0 for a 3 up to 14 for the big joker.
    static int rankOf(uint8_t card);
};

}  // namespace desktop
