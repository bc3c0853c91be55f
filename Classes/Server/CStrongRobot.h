#pragma once
// The strong robot level: bids and plays chosen by looking ahead, from what a
// seat may know and nothing else.
//
// Its view of a hand is its own cards, the counts of the others, every card
// played so far by each chair, the bottom cards once they are shown, a hand
// the landlord showed, and the play on the table. The cards it cannot see are
// dealt at random to the other chairs in ways that agree with all of that
// (determinization); each candidate is then played out to the end of the hand
// in every such deal with quick policies on the card rules, and the candidate
// with the best average result in coins is taken. The same deals serve every
// candidate, and the weaker candidates drop out early (successive halving).
//
// Decisions are deterministic: the random deals come from a generator seeded
// by the robot's seed and the view itself, never from the game's generator.

#include <cstdint>
#include <vector>

#include "Server/CMD_Game.h"
#include "Server/CServerLogic.h"

// Robot levels of the seat agent.
inline constexpr uint8_t ROBOT_LEVEL_STANDARD = 0;  // the specified robot (the default)
inline constexpr uint8_t ROBOT_LEVEL_STRONG = 1;

// What a seat may know of the hand.
struct tagRobotView {
    uint8_t cbLaiZiCard = 0;  // a card of the wild rank, 0 in a classic hand
    uint16_t wMeChair = 0;
    uint16_t wLandUser = 0xFFFF;  // 0xFFFF while the landlord is not known
    uint8_t cbHandCard[LAND_MAX_COUNT] = {};
    uint8_t cbHandCount = 0;
    uint8_t cbCardCount[LAND_PLAYER_COUNT] = {};  // cards each chair holds now
    uint8_t cbBackCard[LAND_BACK_COUNT] = {};
    bool bBackKnown = false;                   // the bottom cards were shown to the table
    uint8_t cbShownCard[LAND_MAX_COUNT] = {};  // the landlord's hand when he showed it
    uint8_t cbShownCount = 0;
    // Every card each chair has played, as held (a wild card as itself).
    uint8_t cbPlayedCard[LAND_PLAYER_COUNT][LAND_MAX_COUNT] = {};
    uint8_t cbPlayedCount[LAND_PLAYER_COUNT] = {};
    uint8_t cbPlayTimes[LAND_PLAYER_COUNT] = {};  // plays made (for the spring)
    uint8_t cbTurnCard[LAND_MAX_COUNT] = {};
    uint8_t cbTurnCount = 0;  // 0: the robot leads
    uint8_t cbTurnType = 0;
    uint16_t wTurnUser = 0xFFFF;
};

class CStrongRobot {
public:
    // How much it looks ahead.
    struct tagBudget {
        int nBidDeals = 160;      // deals sampled for a bid
        int nPlayDeals = 48;      // deals for the candidates that last to the end
        int nFirstDeals = 4;      // deals every candidate is tried in
        int nMaxCandidates = 48;  // candidates kept from the legal plays
        // How often the landlord must win in the deals for a call: the quick
        // policies of the deals lose to better opponents than themselves.
        double fCallWinRate = 0.9;
    };

    explicit CStrongRobot(uint32_t dwSeed = 0x5EEDu);

    void SetSeed(uint32_t dwSeed) { m_dwSeed = dwSeed; }
    void SetBudget(const tagBudget& budget) { m_Budget = budget; }
    const tagBudget& GetBudget() const { return m_Budget; }

    // Bids. Call (or snag: bSnag) the landlord; show the hand as landlord.
    bool DecideCall(const tagRobotView& view, bool bSnag);
    bool DecideShow(const tagRobotView& view);
    // The play: true with a play the table takes on this turn, false for a pass
    // (never on a lead while the hand holds cards).
    bool DecidePlay(const tagRobotView& view, CMD_C_OutCard& out);

    // For the benchmark and tests: playouts run by the last decision.
    uint32_t GetLastPlayouts() const { return m_dwLastPlayouts; }

private:
    // One sampled deal: every chair's cards (the robot's own as they are).
    struct Deal {
        uint8_t cbHand[LAND_PLAYER_COUNT][LAND_MAX_COUNT];
        uint8_t cbCount[LAND_PLAYER_COUNT];
        uint8_t cbBack[LAND_BACK_COUNT];  // the bottom cards, while they are unseen
    };
    // The generator for one decision, from the seed and the view.
    void SeedFor(const tagRobotView& view, uint32_t dwSalt);
    uint32_t Next();
    // The unseen cards dealt to the other chairs; false when the view is not
    // a hand the deck can make.
    bool SampleDeal(const tagRobotView& view, bool bWithBack, Deal& deal);
    // The landlord's mean result for the robot taking the bottom cards and
    // leading (and how often it wins), and the robot's mean result as a farmer
    // against the other chair more likely to call.
    void BidValues(const tagRobotView& view, double& fLand, double& fFarmer, double& fLandWins);

    CServerLogic m_Logic;
    tagBudget m_Budget;
    uint32_t m_dwSeed;
    uint64_t m_qwState = 0;
    uint32_t m_dwLastPlayouts = 0;
    // Work lists kept between decisions.
    std::vector<tagOutCardPlay> m_Plays;
    std::vector<tagOutCardPlay> m_Candidates;
    std::vector<Deal> m_Deals;
    std::vector<int> m_nSlotOf;
    std::vector<uint32_t> m_dwSlotGen;
    uint32_t m_dwGeneration = 0;
};
