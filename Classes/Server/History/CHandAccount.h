#pragma once
// One hand followed from the records a player's connection exchanges, as the player sees it:
// the deal, the bids, the landlord and the bottom cards, the wild card, every play and pass,
// the end. It tells each event in words with the seats as the player names them ("you",
// "left robot", "right robot"), and checks the hand as it goes and at its end:
//   - every play is a play of its type by the card rules, made on its chair's turn, and
//     beats the turn it answers; a pass is made only on a turn to beat;
//   - the cards are conserved: the 54 cards are each played or left once, and a chair whose
//     deal is known played and kept exactly the cards it was dealt;
//   - the settlement is recomputed from the events: each chair's total multiple, the raw
//     scores, the win and spring flags, zero-sum scores that caps can only shrink.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Logic/CLandLogic.h"
#include "Server/History/CGameRecordReader.h"

class CHandAccount {
public:
    // Seats as a player names them: the right seat acts after him.
    static std::string SeatName(uint16_t wChair, uint16_t wPlayerChair);

    // The player's chair (0xFFFF: unknown yet; a user status of the player's id sets it).
    void SetPlayerChair(uint16_t wChair) { m_wPlayer = wChair; }
    uint16_t PlayerChair() const { return m_wPlayer; }
    void SetPlayerUserID(uint32_t dwUserID) { m_dwPlayerUserID = dwUserID; }

    // One record. Returns the lines that tell it (none for most room records).
    std::vector<std::string> OnRecord(const tagGameRecord& record);

    bool InHand() const { return m_bInHand; }
    // Hands ended so far, and the problems found in the last hand (empty: it checked out).
    uint64_t HandsEnded() const { return m_qwHandsEnded; }
    const std::vector<std::string>& Problems() const { return m_Problems; }
    // Hands started and the problems of all hands so far.
    uint64_t HandsStarted() const { return m_qwHandsStarted; }
    uint64_t BrokenHands() const { return m_qwBrokenHands; }

    // The multiple of a chair as the events make it, with what made it
    // ("16: room ×1, snag ×2, hard bomb ×2, ..."); valid once the landlord is known.
    uint64_t ExpectedMultiple(uint16_t wChair) const;
    std::string MultipleReasons(uint16_t wChair) const;
    uint16_t Landlord() const { return m_wLand; }
    uint8_t Wild() const { return m_cbWild; }
    const CLandLogic& Logic() const { return m_Logic; }
    // The turn to beat (count 0: a lead) and the chair that made it.
    const tagOutCardResult& Turn() const { return m_Turn; }
    uint16_t TurnChair() const { return m_wTurnUser; }
    uint16_t CurrentChair() const { return m_wCurrent; }
    uint8_t HandCount(uint16_t wChair) const { return wChair < 3 ? m_cbCount[wChair] : 0; }
    const uint8_t* BottomCards() const { return m_cbBack; }
    bool BottomKnown() const { return m_bBackKnown; }
    int64_t CellScore() const { return m_lCell; }
    // The player's coins as the room last reported them (false before any report).
    bool Coins(uint16_t wChair, int64_t& lCoins) const;

private:
    void StartHand(const CMD_S_SendCard& deal);
    std::vector<std::string> OnPlay(const CMD_S_OutCard& play);
    std::vector<std::string> OnPass(const CMD_S_PassCard& pass);
    std::vector<std::string> OnEnd(const CMD_S_GameEnd& end);
    void CheckCards(const CMD_S_GameEnd& end);
    void CheckSettlement(const CMD_S_GameEnd& end);
    void Problem(const std::string& text);
    std::string Seat(uint16_t wChair) const { return SeatName(wChair, m_wPlayer); }
    std::string Verb(uint16_t wChair, const std::string& forms) const;
    std::string Cards(const uint8_t* pCards, size_t nCount) const;
    bool Playing() const { return m_bInHand && m_bShowDecided; }

    CLandLogic m_Logic;
    uint16_t m_wPlayer = 0xFFFF;
    uint32_t m_dwPlayerUserID = 0;
    std::map<uint32_t, uint16_t> m_UserChair;  // user id -> chair at the player's table
    std::map<uint16_t, int64_t> m_ChairCoins;

    bool m_bInHand = false;
    bool m_bShowDecided = false;
    uint64_t m_qwHandsStarted = 0;
    uint64_t m_qwHandsEnded = 0;
    uint64_t m_qwBrokenHands = 0;
    std::vector<std::string> m_Problems;
    int m_nMove = 0;

    int64_t m_lCell = 0;
    uint64_t m_qwRoomMultiple = 1;
    bool m_bDealKnown[3] = {};
    uint8_t m_cbDeal[3][LAND_MAX_COUNT] = {};
    uint8_t m_cbDealCount[3] = {};
    uint8_t m_cbCount[3] = {};
    uint8_t m_cbBack[3] = {};
    bool m_bBackKnown = false;
    uint8_t m_cbBackMultiple = 1;
    uint16_t m_wLand = 0xFFFF;
    int m_nSnags = 0;
    uint8_t m_cbWild = 0;
    uint8_t m_cbWildMultiple = 1;
    bool m_bShowed = false;
    uint8_t m_cbTimes[3] = {};
    uint16_t m_wCurrent = 0xFFFF;
    tagOutCardResult m_Turn{};
    uint16_t m_wTurnUser = 0xFFFF;
    std::vector<uint8_t> m_Played[3];
    uint8_t m_cbPlays[3] = {};
    int m_nHardBombs = 0;
    int m_nSoftBombs = 0;
    bool m_bWildBomb = false;
    bool m_bRocket = false;
    bool m_bSpring = false;
};
