#pragma once
// The arena's game record: points gained in a hand (online arena servers only).

#include <cstdint>

#pragma pack(push, 1)
struct CMD_S_AddMatchScore {
    int32_t lAddScore;
};
#pragma pack(pop)
static_assert(sizeof(CMD_S_AddMatchScore) == 4);
