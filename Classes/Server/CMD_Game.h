#pragma once
// Game messages of the table, shared by the table game, the robots and the
// table client. Every record is packed little-endian; card arrays are zero past
// the cards they hold. Records that come from outside are read only through the
// size-checking readers below.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Fixed numbers of the game.
inline constexpr uint16_t LAND_PLAYER_COUNT = 3;
inline constexpr uint8_t LAND_FULL_COUNT = 54;
inline constexpr uint8_t LAND_NORMAL_COUNT = 17;  // cards per player at the deal
inline constexpr uint8_t LAND_BACK_COUNT = 3;     // bottom cards
inline constexpr uint8_t LAND_MAX_COUNT = 20;     // cards a hand can hold
inline constexpr uint8_t LAND_RANK_COUNT = 15;    // rank indexes

// Game statuses (the table's game status byte).
inline constexpr uint8_t GAME_STATUS_FREE = 0;
inline constexpr uint8_t GAME_STATUS_SEND = 100;
inline constexpr uint8_t GAME_STATUS_CALL = 101;
inline constexpr uint8_t GAME_STATUS_SNAG = 102;
inline constexpr uint8_t GAME_STATUS_BRIGHT = 103;
inline constexpr uint8_t GAME_STATUS_PLAY = 104;

// Trustee states, one byte per chair.
inline constexpr uint8_t TRUST_NONE = 0;
inline constexpr uint8_t TRUST_CLIENT = 1;
inline constexpr uint8_t TRUST_SERVER = 2;

// Table timers.
inline constexpr uint32_t TIMER_KICK_OUT = 1;
inline constexpr uint32_t TIMER_TURN = 3;
inline constexpr uint32_t TIMER_START_CALL = 4;
inline constexpr uint32_t TIMER_OFFLINE = 10;  // + chair

// The turn timer's parameter: chair in the low 16 bits, game status in the high 16.
constexpr uint32_t MakeTurnTimerParam(const uint16_t wChairID, const uint8_t cbGameStatus) {
    return static_cast<uint32_t>(wChairID) | (static_cast<uint32_t>(cbGameStatus) << 16);
}
constexpr uint16_t TurnTimerChair(const uint32_t dwParam) {
    return static_cast<uint16_t>(dwParam & 0xFFFF);
}
constexpr uint8_t TurnTimerStatus(const uint32_t dwParam) {
    return static_cast<uint8_t>(dwParam >> 16);
}

// Server sub-commands.
inline constexpr uint16_t SUB_S_BASE_SCORE = 100;  // understood by the robot, not sent here
inline constexpr uint16_t SUB_S_SEND_CARD = 101;
inline constexpr uint16_t SUB_S_BRIGHT_START = 102;
inline constexpr uint16_t SUB_S_CALL_LORD = 104;
inline constexpr uint16_t SUB_S_SNAG_LORD = 105;
inline constexpr uint16_t SUB_S_LORD_BRIGHT_CARD = 106;
inline constexpr uint16_t SUB_S_OUT_CARDS_INFO = 107;
inline constexpr uint16_t SUB_S_GAME_PLAY = 109;  // understood by the robot, not sent here
inline constexpr uint16_t SUB_S_OUT_CARD = 110;
inline constexpr uint16_t SUB_S_PASS_CARD = 111;
inline constexpr uint16_t SUB_S_GAME_END = 112;
inline constexpr uint16_t SUB_S_USER_TRUSTEE = 113;
inline constexpr uint16_t SUB_S_KICK_OUT = 114;
inline constexpr uint16_t SUB_S_TIMES_CARD = 115;
inline constexpr uint16_t SUB_S_ADD_MATCH_SCORE = 116;  // online arena servers only

// Client sub-commands.
inline constexpr uint16_t SUB_C_SET_BASE_SCORE = 1;
inline constexpr uint16_t SUB_C_CALL_LORD = 2;
inline constexpr uint16_t SUB_C_SNAG_LORD = 3;
inline constexpr uint16_t SUB_C_LORD_BRIGHT_CARD = 4;
inline constexpr uint16_t SUB_C_OUT_CARD = 5;
inline constexpr uint16_t SUB_C_PASS_CARD = 6;
inline constexpr uint16_t SUB_C_USER_TRUSTEE = 7;

// Result flags of CMD_S_GameEnd, per chair.
inline constexpr uint8_t GAME_RESULT_WIN = 0x01;
inline constexpr uint8_t GAME_RESULT_LOST = 0x02;
inline constexpr uint8_t GAME_RESULT_DRAW = 0x03;
inline constexpr uint8_t GAME_RESULT_LOST_ALL = 0x08;  // the loss is the whole score
inline constexpr uint8_t GAME_RESULT_WON_ALL = 0x10;   // the win is the whole score
inline constexpr uint8_t GAME_RESULT_SPRING = 0x20;    // spring or anti-spring
inline constexpr uint8_t GAME_RESULT_WINNER = 0x40;

#pragma pack(push, 1)

// ---- Server to client ----

struct CMD_S_SendCard {
    int32_t lCellScore;
    uint8_t cbBackCard[LAND_BACK_COUNT];
    uint8_t cbHandCard[LAND_PLAYER_COUNT][LAND_MAX_COUNT];
    uint32_t dwTotalMultiple;  // of the receiving chair
};
static_assert(sizeof(CMD_S_SendCard) == 71);
static_assert(offsetof(CMD_S_SendCard, cbBackCard) == 4);
static_assert(offsetof(CMD_S_SendCard, cbHandCard) == 7);
static_assert(offsetof(CMD_S_SendCard, dwTotalMultiple) == 67);

struct CMD_S_BrightCardStart {
    uint8_t cbBackCardType;
    uint8_t cbBackCardMultiple;
    uint8_t cbBackCard[LAND_BACK_COUNT];
    uint16_t wLandUser;
    uint32_t dwTotalMultiple;
};
static_assert(sizeof(CMD_S_BrightCardStart) == 11);
static_assert(offsetof(CMD_S_BrightCardStart, cbBackCardMultiple) == 1);
static_assert(offsetof(CMD_S_BrightCardStart, cbBackCard) == 2);
static_assert(offsetof(CMD_S_BrightCardStart, wLandUser) == 5);
static_assert(offsetof(CMD_S_BrightCardStart, dwTotalMultiple) == 7);

struct CMD_S_CallLord {
    uint8_t cbCallLord;  // called 1, passed 0
    uint16_t wCallUser;  // 0xFFFF in the opening record
    uint16_t wNextUser;  // 0xFFFF when calling is over
    uint32_t dwTotalMultiple;
};
static_assert(sizeof(CMD_S_CallLord) == 9);
static_assert(offsetof(CMD_S_CallLord, wCallUser) == 1);
static_assert(offsetof(CMD_S_CallLord, wNextUser) == 3);
static_assert(offsetof(CMD_S_CallLord, dwTotalMultiple) == 5);

struct CMD_S_SnagLord {
    uint8_t cbSnagLord;
    uint16_t wSnagUser;
    uint16_t wNextUser;
    uint32_t dwTotalMultiple;
};
static_assert(sizeof(CMD_S_SnagLord) == 9);
static_assert(offsetof(CMD_S_SnagLord, wSnagUser) == 1);
static_assert(offsetof(CMD_S_SnagLord, wNextUser) == 3);
static_assert(offsetof(CMD_S_SnagLord, dwTotalMultiple) == 5);

// 7 bytes without the hand, 27 when the landlord showed it.
struct CMD_S_LordBrightCard {
    uint8_t cbBrightCard;  // showed 1, not 0
    uint8_t cbLaiZiCard;   // wild card, 0 in a classic hand
    uint8_t cbLaiZiMultiple;
    uint32_t dwTotalMultiple;
    uint8_t cbHandCard[LAND_MAX_COUNT];
};
inline constexpr uint16_t CMD_S_LORD_BRIGHT_CARD_HEAD = 7;
static_assert(sizeof(CMD_S_LordBrightCard) == 27);
static_assert(offsetof(CMD_S_LordBrightCard, cbLaiZiCard) == 1);
static_assert(offsetof(CMD_S_LordBrightCard, cbLaiZiMultiple) == 2);
static_assert(offsetof(CMD_S_LordBrightCard, dwTotalMultiple) == 3);
static_assert(offsetof(CMD_S_LordBrightCard, cbHandCard) == CMD_S_LORD_BRIGHT_CARD_HEAD);

struct CMD_S_OutCardsInfo {
    uint8_t cbOutCardCount[LAND_RANK_COUNT];  // per rank index, wild under the wild rank
};
static_assert(sizeof(CMD_S_OutCardsInfo) == 15);

// 11 bytes and the n cards.
struct CMD_S_OutCard {
    uint8_t cbTimeLeft;  // seconds the next player has
    uint8_t cbCardType;
    uint8_t cbCardCount;
    uint16_t wOutCardUser;
    uint16_t wNextUser;  // 0xFFFF when the hand is over
    uint32_t dwTotalMultiple;
    uint8_t cbCardData[LAND_MAX_COUNT];
};
inline constexpr uint16_t CMD_S_OUT_CARD_HEAD = 11;
static_assert(sizeof(CMD_S_OutCard) == CMD_S_OUT_CARD_HEAD + LAND_MAX_COUNT);
static_assert(offsetof(CMD_S_OutCard, cbCardType) == 1);
static_assert(offsetof(CMD_S_OutCard, cbCardCount) == 2);
static_assert(offsetof(CMD_S_OutCard, wOutCardUser) == 3);
static_assert(offsetof(CMD_S_OutCard, wNextUser) == 5);
static_assert(offsetof(CMD_S_OutCard, dwTotalMultiple) == 7);
static_assert(offsetof(CMD_S_OutCard, cbCardData) == CMD_S_OUT_CARD_HEAD);

struct CMD_S_PassCard {
    uint16_t wPassUser;
    uint16_t wNextUser;
    uint8_t cbNewTurn;  // 1: the turn was cleared and the next chair leads
    uint8_t cbTimeLeft;
};
static_assert(sizeof(CMD_S_PassCard) == 6);
static_assert(offsetof(CMD_S_PassCard, wNextUser) == 2);
static_assert(offsetof(CMD_S_PassCard, cbNewTurn) == 4);
static_assert(offsetof(CMD_S_PassCard, cbTimeLeft) == 5);

struct CMD_S_GameEnd {
    uint8_t cbCardCount[LAND_PLAYER_COUNT];
    uint8_t cbCardData[LAND_FULL_COUNT];  // chair 0's cards, then 1's, then 2's
    uint8_t cbResultFlag[LAND_PLAYER_COUNT];
    int32_t lGameScore[LAND_PLAYER_COUNT];
    int32_t lRawScore[LAND_PLAYER_COUNT];
    int32_t lTotalMultiple[LAND_PLAYER_COUNT];
    int32_t lReserved[LAND_PLAYER_COUNT];
};
static_assert(sizeof(CMD_S_GameEnd) == 108);
static_assert(offsetof(CMD_S_GameEnd, cbCardData) == 3);
static_assert(offsetof(CMD_S_GameEnd, cbResultFlag) == 57);
static_assert(offsetof(CMD_S_GameEnd, lGameScore) == 60);
static_assert(offsetof(CMD_S_GameEnd, lRawScore) == 72);
static_assert(offsetof(CMD_S_GameEnd, lTotalMultiple) == 84);
static_assert(offsetof(CMD_S_GameEnd, lReserved) == 96);

struct CMD_S_UserTrustee {
    uint16_t wChairID;
    uint8_t cbTrustee;
};
static_assert(sizeof(CMD_S_UserTrustee) == 3);
static_assert(offsetof(CMD_S_UserTrustee, cbTrustee) == 2);

struct CMD_S_KickOut {
    uint16_t wChairID;
    uint8_t cbReserved;
};
static_assert(sizeof(CMD_S_KickOut) == 3);
static_assert(offsetof(CMD_S_KickOut, cbReserved) == 2);

struct CMD_S_TimesCard {
    uint8_t cbTimes;  // 2, 4 or 8
    uint16_t wChairID;
    uint32_t dwTotalMultiple;  // of the receiving chair
};
static_assert(sizeof(CMD_S_TimesCard) == 7);
static_assert(offsetof(CMD_S_TimesCard, wChairID) == 1);
static_assert(offsetof(CMD_S_TimesCard, dwTotalMultiple) == 3);

// ---- Client to server ----

struct CMD_C_SetBaseScore {
    int32_t lScore;
    uint8_t cbFlag;
};
static_assert(sizeof(CMD_C_SetBaseScore) == 5);
static_assert(offsetof(CMD_C_SetBaseScore, cbFlag) == 4);

struct CMD_C_CallLord {
    uint8_t cbCallLord;  // call non-zero, pass 0
};
static_assert(sizeof(CMD_C_CallLord) == 1);

struct CMD_C_SnagLord {
    uint8_t cbSnagLord;
};
static_assert(sizeof(CMD_C_SnagLord) == 1);

struct CMD_C_LordBrightCard {
    uint8_t cbBrightCard;
};
static_assert(sizeof(CMD_C_LordBrightCard) == 1);

// 2 bytes and the n cards, at most 22 bytes.
struct CMD_C_OutCard {
    uint8_t cbCardType;
    uint8_t cbCardCount;
    uint8_t cbCardData[LAND_MAX_COUNT];  // normalized, wild cards as substitutes
};
inline constexpr uint16_t CMD_C_OUT_CARD_HEAD = 2;
static_assert(sizeof(CMD_C_OutCard) == 22);
static_assert(offsetof(CMD_C_OutCard, cbCardCount) == 1);
static_assert(offsetof(CMD_C_OutCard, cbCardData) == CMD_C_OUT_CARD_HEAD);

struct CMD_C_UserTrustee {
    uint8_t cbTrustee;
};
static_assert(sizeof(CMD_C_UserTrustee) == 1);

// ---- Scene records ----

struct CMD_S_StatusFree {
    uint32_t dwTotalMultiple;
    int32_t lCellScore;
};
static_assert(sizeof(CMD_S_StatusFree) == 8);
static_assert(offsetof(CMD_S_StatusFree, lCellScore) == 4);

struct CMD_S_StatusSend {
    uint8_t cbHandCard[LAND_MAX_COUNT];
    uint8_t cbTimesValue;
    uint32_t dwTotalMultiple;
    int32_t lCellScore;
    uint8_t cbReserved[4];
};
static_assert(sizeof(CMD_S_StatusSend) == 33);
static_assert(offsetof(CMD_S_StatusSend, cbTimesValue) == 20);
static_assert(offsetof(CMD_S_StatusSend, dwTotalMultiple) == 21);
static_assert(offsetof(CMD_S_StatusSend, lCellScore) == 25);
static_assert(offsetof(CMD_S_StatusSend, cbReserved) == 29);

// Calling and snagging.
struct CMD_S_StatusCall {
    uint8_t cbHandCardCount[LAND_PLAYER_COUNT];
    uint8_t cbHandCard[LAND_MAX_COUNT];
    uint8_t cbTimesValue;
    uint16_t wCurrentUser;
    uint32_t dwTotalMultiple;
    int32_t lCellScore;
    uint8_t cbReserved[4];
};
static_assert(sizeof(CMD_S_StatusCall) == 38);
static_assert(offsetof(CMD_S_StatusCall, cbHandCard) == 3);
static_assert(offsetof(CMD_S_StatusCall, cbTimesValue) == 23);
static_assert(offsetof(CMD_S_StatusCall, wCurrentUser) == 24);
static_assert(offsetof(CMD_S_StatusCall, dwTotalMultiple) == 26);
static_assert(offsetof(CMD_S_StatusCall, lCellScore) == 30);
static_assert(offsetof(CMD_S_StatusCall, cbReserved) == 34);

struct CMD_S_StatusBright {
    uint8_t cbBackCardType;
    uint8_t cbBackCardMultiple;
    uint8_t cbBackCard[LAND_BACK_COUNT];
    uint8_t cbHandCardCount[LAND_PLAYER_COUNT];
    uint8_t cbHandCard[LAND_MAX_COUNT];
    uint8_t cbTimesValue;
    uint16_t wLandUser;
    uint32_t dwTotalMultiple;
    int32_t lCellScore;
    uint8_t cbReserved[4];
};
static_assert(sizeof(CMD_S_StatusBright) == 43);
static_assert(offsetof(CMD_S_StatusBright, cbBackCardMultiple) == 1);
static_assert(offsetof(CMD_S_StatusBright, cbBackCard) == 2);
static_assert(offsetof(CMD_S_StatusBright, cbHandCardCount) == 5);
static_assert(offsetof(CMD_S_StatusBright, cbHandCard) == 8);
static_assert(offsetof(CMD_S_StatusBright, cbTimesValue) == 28);
static_assert(offsetof(CMD_S_StatusBright, wLandUser) == 29);
static_assert(offsetof(CMD_S_StatusBright, dwTotalMultiple) == 31);
static_assert(offsetof(CMD_S_StatusBright, lCellScore) == 35);
static_assert(offsetof(CMD_S_StatusBright, cbReserved) == 39);

struct CMD_S_StatusPlay {
    uint8_t cbLaiZiCard;
    uint8_t cbBackCardType;
    uint8_t cbBackCardMultiple;
    uint8_t cbLaiZiMultiple;
    uint8_t cbBackCard[LAND_BACK_COUNT];
    uint8_t cbHandCardCount[LAND_PLAYER_COUNT];
    uint8_t cbHandCard[LAND_MAX_COUNT];
    uint8_t cbLandCard[LAND_MAX_COUNT];  // the landlord's hand if he showed it, else zeros
    uint8_t cbTurnCardCount;
    uint8_t cbTurnCardType;
    uint8_t cbTurnCardData[LAND_MAX_COUNT];
    uint8_t cbTrustee[LAND_PLAYER_COUNT];
    uint8_t cbTimeOut;  // seconds per turn
    uint8_t cbTimesValue;
    uint16_t wLandUser;
    uint16_t wTurnWiner;
    uint16_t wCurrentUser;
    uint32_t dwTotalMultiple;
    int32_t lCellScore;
    uint8_t cbReserved[4];
};
static_assert(sizeof(CMD_S_StatusPlay) == 95);
static_assert(offsetof(CMD_S_StatusPlay, cbBackCardType) == 1);
static_assert(offsetof(CMD_S_StatusPlay, cbBackCardMultiple) == 2);
static_assert(offsetof(CMD_S_StatusPlay, cbLaiZiMultiple) == 3);
static_assert(offsetof(CMD_S_StatusPlay, cbBackCard) == 4);
static_assert(offsetof(CMD_S_StatusPlay, cbHandCardCount) == 7);
static_assert(offsetof(CMD_S_StatusPlay, cbHandCard) == 10);
static_assert(offsetof(CMD_S_StatusPlay, cbLandCard) == 30);
static_assert(offsetof(CMD_S_StatusPlay, cbTurnCardCount) == 50);
static_assert(offsetof(CMD_S_StatusPlay, cbTurnCardType) == 51);
static_assert(offsetof(CMD_S_StatusPlay, cbTurnCardData) == 52);
static_assert(offsetof(CMD_S_StatusPlay, cbTrustee) == 72);
static_assert(offsetof(CMD_S_StatusPlay, cbTimeOut) == 75);
static_assert(offsetof(CMD_S_StatusPlay, cbTimesValue) == 76);
static_assert(offsetof(CMD_S_StatusPlay, wLandUser) == 77);
static_assert(offsetof(CMD_S_StatusPlay, wTurnWiner) == 79);
static_assert(offsetof(CMD_S_StatusPlay, wCurrentUser) == 81);
static_assert(offsetof(CMD_S_StatusPlay, dwTotalMultiple) == 83);
static_assert(offsetof(CMD_S_StatusPlay, lCellScore) == 87);
static_assert(offsetof(CMD_S_StatusPlay, cbReserved) == 91);

#pragma pack(pop)

// ---- Builders and readers ----

// Copies count cards into a fixed card array and zeroes the rest of it, so that
// cards removed from the tail of a hand never reach the wire. Returns the number
// copied (at most the array size).
inline size_t CopyCardArray(uint8_t* const pDest, const size_t nDestSize, const uint8_t* const pSrc,
                            const size_t nCount) {
    const size_t nCopy = pSrc == nullptr ? 0 : (nCount < nDestSize ? nCount : nDestSize);
    if (nCopy > 0) std::memcpy(pDest, pSrc, nCopy);
    if (nCopy < nDestSize) std::memset(pDest + nCopy, 0, nDestSize - nCopy);
    return nCopy;
}

template <size_t N>
size_t CopyCardArray(uint8_t (&dest)[N], const uint8_t* const pSrc, const size_t nCount) {
    return CopyCardArray(dest, N, pSrc, nCount);
}

// Reads a fixed-size record; false unless the size is exactly the record's.
template <typename T>
bool ReadGameRecord(const void* const pData, const uint16_t wDataSize, T& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (pData == nullptr || wDataSize != sizeof(T)) return false;
    std::memcpy(&out, pData, sizeof(T));
    return true;
}

// Sets the cards of a play record; returns the size to send (head + count), or 0
// when count is above LAND_MAX_COUNT.
inline uint16_t SetOutCardData(CMD_S_OutCard& record, const uint8_t* const pCards,
                               const uint8_t cbCount) {
    if (cbCount > LAND_MAX_COUNT || (cbCount > 0 && pCards == nullptr)) return 0;
    record.cbCardCount = cbCount;
    CopyCardArray(record.cbCardData, pCards, cbCount);
    return static_cast<uint16_t>(CMD_S_OUT_CARD_HEAD + cbCount);
}

inline uint16_t SetOutCardData(CMD_C_OutCard& record, const uint8_t* const pCards,
                               const uint8_t cbCount) {
    if (cbCount > LAND_MAX_COUNT || (cbCount > 0 && pCards == nullptr)) return 0;
    record.cbCardCount = cbCount;
    CopyCardArray(record.cbCardData, pCards, cbCount);
    return static_cast<uint16_t>(CMD_C_OUT_CARD_HEAD + cbCount);
}

// Reads a play record: the size must be exactly head + count and count at most
// LAND_MAX_COUNT. Cards past the count read as zero.
inline bool ReadOutCard(const void* const pData, const uint16_t wDataSize, CMD_S_OutCard& out) {
    if (pData == nullptr || wDataSize < CMD_S_OUT_CARD_HEAD || wDataSize > sizeof(CMD_S_OutCard))
        return false;
    const uint8_t cbCount =
        static_cast<const uint8_t*>(pData)[offsetof(CMD_S_OutCard, cbCardCount)];
    if (cbCount > LAND_MAX_COUNT || wDataSize != CMD_S_OUT_CARD_HEAD + cbCount) return false;
    std::memset(&out, 0, sizeof(out));
    std::memcpy(&out, pData, wDataSize);
    return true;
}

inline bool ReadOutCard(const void* const pData, const uint16_t wDataSize, CMD_C_OutCard& out) {
    if (pData == nullptr || wDataSize < CMD_C_OUT_CARD_HEAD || wDataSize > sizeof(CMD_C_OutCard))
        return false;
    const uint8_t cbCount =
        static_cast<const uint8_t*>(pData)[offsetof(CMD_C_OutCard, cbCardCount)];
    if (cbCount > LAND_MAX_COUNT || wDataSize != CMD_C_OUT_CARD_HEAD + cbCount) return false;
    std::memset(&out, 0, sizeof(out));
    std::memcpy(&out, pData, wDataSize);
    return true;
}

// Sets the shown hand of a CMD_S_LordBrightCard; returns the size to send: 27
// with the hand when shown, 7 without; 0 for a hand of more than 20 cards.
inline uint16_t SetLordBrightHand(CMD_S_LordBrightCard& record, const bool bShowed,
                                  const uint8_t* const pHand, const uint8_t cbCount) {
    record.cbBrightCard = bShowed ? 1 : 0;
    if (!bShowed) {
        std::memset(record.cbHandCard, 0, sizeof(record.cbHandCard));
        return CMD_S_LORD_BRIGHT_CARD_HEAD;
    }
    if (cbCount > LAND_MAX_COUNT || (cbCount > 0 && pHand == nullptr)) return 0;
    CopyCardArray(record.cbHandCard, pHand, cbCount);
    return sizeof(CMD_S_LordBrightCard);
}

// Reads a CMD_S_LordBrightCard of 7 or 27 bytes; the hand reads as zeros when absent.
inline bool ReadLordBrightCard(const void* const pData, const uint16_t wDataSize,
                               CMD_S_LordBrightCard& out, bool* const pbHasHand = nullptr) {
    if (pData == nullptr ||
        (wDataSize != CMD_S_LORD_BRIGHT_CARD_HEAD && wDataSize != sizeof(CMD_S_LordBrightCard)))
        return false;
    std::memset(&out, 0, sizeof(out));
    std::memcpy(&out, pData, wDataSize);
    if (pbHasHand != nullptr) *pbHasHand = wDataSize == sizeof(CMD_S_LordBrightCard);
    return true;
}

// Packs the cards left in each hand one after another into a CMD_S_GameEnd.
// Counts above LAND_MAX_COUNT, or a total above the record's room, are refused.
inline bool SetGameEndCards(CMD_S_GameEnd& record,
                            const uint8_t (&cbHandCard)[LAND_PLAYER_COUNT][LAND_MAX_COUNT],
                            const uint8_t (&cbHandCount)[LAND_PLAYER_COUNT]) {
    size_t nTotal = 0;
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        if (cbHandCount[i] > LAND_MAX_COUNT) return false;
        nTotal += cbHandCount[i];
    }
    if (nTotal > LAND_FULL_COUNT) return false;
    std::memset(record.cbCardData, 0, sizeof(record.cbCardData));
    size_t nPos = 0;
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        record.cbCardCount[i] = cbHandCount[i];
        std::memcpy(record.cbCardData + nPos, cbHandCard[i], cbHandCount[i]);
        nPos += cbHandCount[i];
    }
    return true;
}
