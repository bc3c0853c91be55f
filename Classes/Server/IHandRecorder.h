#pragma once
// Told of every score a table writes and of the end of each hand: how a room
// server hands its results to the operator's service. Not a component interface:
// the room's owner sets it and keeps it alive as long as the room.

#include <cstdint>

#include "Server/UserRecords.h"

class IServerUserItem;

class IHandRecorder {
public:
    virtual ~IHandRecorder() = default;
    // A chair's result of the hand in play (robots too).
    virtual void OnScoreWritten(uint16_t wChairID, IServerUserItem* pUser,
                                const tagScoreInfo& ScoreInfo) = 0;
    // The hand is over; the scores written since the last call belong to it.
    virtual void OnHandConcluded() = 0;
};
