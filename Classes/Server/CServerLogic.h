#pragma once
// Rules object of the server side: the card rules plus the table's dealing
// policy and bottom-card classes, and the robot's play logic.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Logic/CLandLogic.h"
#include "Server/CMD_Game.h"

class ITableFrame;

// Bottom-card classes.
inline constexpr BYTE BACK_ROCKET = 201;
inline constexpr BYTE BACK_STRAIGHT_FLUSH = 202;
inline constexpr BYTE BACK_THREE = 203;
inline constexpr BYTE BACK_BIG_JOKER = 204;
inline constexpr BYTE BACK_SMALL_JOKER = 205;
inline constexpr BYTE BACK_FLUSH = 206;
inline constexpr BYTE BACK_STRAIGHT = 207;
inline constexpr BYTE BACK_UNUSED = 208;
inline constexpr BYTE BACK_PLAIN = 209;

class CServerLogic : public CLandLogic {
public:
    // Dealing and bottom cards
    //
    // A normal deal puts a number of whole four-card ranks (natural bombs) into
    // the hands, each bomb whole in one hand, and deals the rest at random. A
    // prepared deal (loaded once from the prepared-deal file) may replace it.
    // The three bottom cards are classed by pattern; each class has a multiple.
    static constexpr BYTE kMaxDealBombCount = 12;  // more would never finish dealing
    static constexpr BYTE kLandCardRowCount = 3;
    static constexpr BYTE kLandCardDealSize = kLandCardRowCount * NORMAL_HAND_COUNT;
    static constexpr size_t kLandCardLineMax = 128;
    static constexpr size_t kLandCardFileMax = 4u * 1024u * 1024u;
    // Setting that names the prepared-deal file (a resource name).
    static constexpr const char* kLandCardFileKey = "LandCardFile";
    static constexpr const char* kLandCardFileDefault = "randcard/1.card";

    struct tagLandCardDeal {
        BYTE cbCardData[kLandCardDealSize];  // rows of 17 cards for chairs 0, 1, 2
    };

    // 17 cards to each hand and 3 bottom cards (sorted by value). Uses a
    // prepared deal with the given chance in percent, else a normal deal.
    void DealCard(BYTE cbHandCard[LAND_PLAYER_COUNT][MAX_CARD_COUNT],
                  BYTE cbHandCount[LAND_PLAYER_COUNT], BYTE cbBackCard[BACK_CARD_COUNT],
                  const ITableFrame* pITableFrame, BYTE cbPaiKuChance, BYTE cbBombCount) const;
    // A random deal holding cbBombCount natural bombs (at most kMaxDealBombCount).
    void DealNormalCard(BYTE cbHandCard[LAND_PLAYER_COUNT][MAX_CARD_COUNT],
                        BYTE cbHandCount[LAND_PLAYER_COUNT], BYTE cbBackCard[BACK_CARD_COUNT],
                        BYTE cbBombCount) const;
    // A prepared deal drawn with the chance in percent, or null.
    static const tagLandCardDeal* GetRandLandCardList(BYTE cbChance);
    // Reads the prepared-deal file named by the setting; a missing file or a
    // malformed deal adds nothing.
    static void LoadLandCard();
    // Parses prepared deals from text; returns the number of deals kept.
    static size_t ParseLandCard(const std::string& text);
    static void ClearLandCard() { m_vecLandCard.clear(); }
    static size_t GetLandCardCount() { return m_vecLandCard.size(); }
    // Random permutation in place.
    static void RandMyCardList(BYTE cbCards[], BYTE cbCount);
    BYTE GetBackCardType(const BYTE cbBackCard[BACK_CARD_COUNT]) const;
    static BYTE GetBackCardMulitple(BYTE cbType);

    static std::vector<tagLandCardDeal> m_vecLandCard;

public:
    // Robot hand plan and play choice
    //
    // A hand plan splits a hand into the fewest plays. The search walks the ranks
    // from the top: at each rank it tries a bomb, leaving the rank to the final
    // grouping, and every line whose top is that rank; the first plan with the
    // fewest groups wins. The final grouping forms bombs, wings, threes with
    // wings and the plain groups, and spends the wild cards that are left.

    // One group of a plan, on rank indexes.
    struct tagOutIndex {
        BYTE cbCardType;
        BYTE cbCardCount;     // wings included
        BYTE cbTopIndex;      // highest main rank
        BYTE cbWingIndex[6];  // wing ranks of three with wings and three lines with wings

        // Greater type, then more cards, then higher top rank.
        bool operator>(const tagOutIndex& other) const {
            if (cbCardType != other.cbCardType) return cbCardType > other.cbCardType;
            if (cbCardCount != other.cbCardCount) return cbCardCount > other.cbCardCount;
            return cbTopIndex > other.cbTopIndex;
        }
    };
    using OutIndexArray = CSHArray<tagOutIndex>;

    // Most groups a plan can hold (every group holds a card).
    static constexpr int kMaxPlanGroups = MAX_CARD_COUNT + 1;

    // The split of the natural counts (restored on return) and cbWild wild cards
    // into the fewest groups, ranks from cbTop down. Branch and bound: a path is
    // cut once it holds as many groups as the best plan so far, and each line is
    // tried once, with its least wild use; the plan found is that of the plain
    // search. pNodes (may be null) receives the number of search steps.
    bool AnalyseCardIndex(BYTE cbIndex[RANK_COUNT], BYTE cbWild, BYTE cbTop, OutIndexArray& groups,
                          uint32_t* pNodes = nullptr) const;
    // The same search without any cut: every line once per wild budget. Kept as
    // the reference the fast search is checked against.
    bool AnalyseCardIndexPlain(BYTE cbIndex[RANK_COUNT], BYTE cbWild, BYTE cbTop,
                               OutIndexArray& groups, uint32_t* pNodes = nullptr) const;

    // The plan of a hand as plays, greatest first. Every card of the hand lands in
    // exactly one play. A hand that is one legal play is planned as that play.
    void AnalyseCard(const BYTE cbCards[], BYTE cbCount, CardResultArray& plan) const;
    // Number of single-card plays in the plan.
    BYTE AnalyseSinleCardCount(const BYTE cbCards[], BYTE cbCount) const;

    // Bidding strength: 0 (no call), 2 (call), 3 (call and show), 255 (call).
    // A 17-card hand is judged with the bottom cards added.
    BYTE LandScore(const BYTE cbHand[], BYTE cbCount, const BYTE cbBackCard[]) const;
    bool IsCallLord(const BYTE cbHand[], BYTE cbCount, const BYTE cbBackCard[]) const;
    bool IsBrightCard(const BYTE cbHand[], BYTE cbCount, const BYTE cbBackCard[]) const;
    bool IsHaveRocket(const BYTE cbCards[], BYTE cbCount) const;

    // The robot's lead. Always yields a play VerdictOutCard accepts as a lead
    // (count 0 only for an empty or unreadable hand).
    void AndroidFirstOut(const BYTE cbHandCard[LAND_PLAYER_COUNT][MAX_CARD_COUNT],
                         const BYTE cbHandCount[LAND_PLAYER_COUNT], uint16_t wMeChair,
                         uint16_t wLandUser, CMD_C_OutCard& out) const;
    // The robot's answer to the turn (or its lead when the turn is empty): true
    // with a play VerdictOutCard accepts on this turn, false for a pass. Hands
    // whose cards are not known (zeros) are never judged as whole plays.
    bool AndroidOutCard(const BYTE cbHandCard[LAND_PLAYER_COUNT][MAX_CARD_COUNT],
                        const BYTE cbHandCount[LAND_PLAYER_COUNT], uint16_t wMeChair,
                        uint16_t wTurnUser, uint16_t wLandUser, const BYTE cbTurnCard[],
                        BYTE cbTurnCount, BYTE cbTurnType, CMD_C_OutCard& out) const;

private:
    struct PlanSearch;
    bool RunPlanSearch(BYTE cbIndex[RANK_COUNT], BYTE cbWild, BYTE cbTop, bool bFast,
                       OutIndexArray& groups, uint32_t* pNodes) const;
    // The hand's cards are all known card bytes.
    static bool IsKnownHand(const BYTE cbCards[], BYTE cbCount);
    // The whole hand as one play (type 0 for none or an unknown hand).
    BYTE WholeHandPlay(const BYTE cbCards[], BYTE cbCount, tagOutCardResult* pResult) const;
    // Writes the candidate itself into out when VerdictOutCard accepts its cards on
    // the turn and the table takes it as it stands (IsTablePlay).
    bool AcceptPlay(const tagOutCardResult& candidate, const BYTE cbTurnCard[], BYTE cbTurnCount,
                    BYTE cbTurnType, CMD_C_OutCard& out) const;
    // End of robot hand plan and play choice
};
