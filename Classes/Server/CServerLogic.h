#pragma once
// Rules object of the server side: the card rules plus the table's dealing
// policy and bottom-card classes, and the robot's play logic.

#include <cstddef>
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
};
