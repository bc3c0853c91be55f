#pragma once
// A hand played out to its end in one sampled deal, every chair by the same
// quick policy: the strong robot's way of judging a move.

#include <cstdint>

#include "Logic/CLandLogic.h"
#include "Server/CMD_Game.h"

class CStrongPlayout {
public:
    explicit CStrongPlayout(const CLandLogic& logic) : m_Logic(logic) {}

    // The state of the hand, set by the caller before Start.
    BYTE m_cbHand[LAND_PLAYER_COUNT][LAND_MAX_COUNT] = {};
    BYTE m_cbCount[LAND_PLAYER_COUNT] = {};
    BYTE m_cbTimes[LAND_PLAYER_COUNT] = {};  // plays made so far (for the spring)
    tagOutCardResult m_Turn{};               // the play to beat; count 0: a lead
    int m_nOwner = -1;                       // the chair that made it
    int m_nLand = 0;

    // The chair to act next.
    void Start(int nCurrent);
    // The chair plays (or passes, null) and the turn moves on.
    void Apply(int nChair, const tagOutCardResult* pPlay);
    // Plays the policy until a hand is empty; the winner, or -1 after nMaxSteps.
    int Finish(int nMaxSteps = 200);
    // The hand's result for a chair in stakes (a farmer's stake 1, the landlord's
    // 2), doubled for each bomb played out here and for a spring.
    double Value(int nMe) const;

    int GetCurrent() const { return m_nCurrent; }
    int GetWinner() const { return m_nWinner; }

    // The policy's play for the chair to act; false for a pass.
    bool Lead(int nChair, tagOutCardResult& play) const;
    bool Answer(int nChair, tagOutCardResult& play) const;

private:
    bool IsPartner(int a, int b) const;

    const CLandLogic& m_Logic;
    int m_nCurrent = 0;
    int m_nBombs = 0;
    int m_nWinner = -1;
};
