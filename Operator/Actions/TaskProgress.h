#pragma once
// What a finished hand counts for the player's tasks.

#include <cstdint>

#include "Store/ISqlSession.h"

namespace op {

struct HandFacts {
    bool won = false;
    bool landlord = false;
    int64_t bombs = 0;
};

// Inside the hand's transaction.
void CountTaskProgress(ISqlSession& s, int64_t userId, const HandFacts& facts, int64_t now);

}  // namespace op
