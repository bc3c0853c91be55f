#pragma once
// The records of a server user: score, public data, table rule, score write.

#include <cstddef>
#include <cstdint>

// User status values.
inline constexpr uint8_t USER_NONE = 0;      // not signed on
inline constexpr uint8_t USER_FREE = 1;      // in the room, not seated
inline constexpr uint8_t USER_SEATED = 2;    // seated, not ready
inline constexpr uint8_t USER_READY = 3;     // seated and ready
inline constexpr uint8_t USER_WATCHING = 4;  // look-on
inline constexpr uint8_t USER_PLAYING = 5;   // in a running game
inline constexpr uint8_t USER_DROPPED = 6;   // connection lost during a game
inline constexpr uint8_t USER_LEAVING = 7;   // leaves when the running game ends
inline constexpr uint8_t USER_LIVE = 8;      // live watching

// Shared with the other side's records; whichever header comes first defines them.
#ifndef ZEVAD_INVALID_TABLE_CHAIR
#define ZEVAD_INVALID_TABLE_CHAIR
inline constexpr uint16_t INVALID_TABLE = 0xFFFF;
inline constexpr uint16_t INVALID_CHAIR = 0xFFFF;
#endif
inline constexpr uint16_t INVALID_BIND_INDEX = 0xFFFF;

// Fixed text fields (names, passwords) hold 32 bytes and the terminator.
inline constexpr size_t NAME_LEN = 33;

enum enScoreKind : int32_t {
    SCORE_KIND_WIN = 1,
    SCORE_KIND_LOST = 2,
    SCORE_KIND_DRAW = 3,
    SCORE_KIND_FLEE = 4,
    SCORE_KIND_SERVICE = 5,  // accepted, counts nothing
    SCORE_KIND_PRESENT = 6,  // accepted, counts nothing
};

// Same layout inside the user data and on the wire (naturally aligned, no padding).
struct tagUserScore {
    int64_t lScore;  // offline play: the player's coins
    int64_t lGold;
    int64_t lKeepValue;  // carried through, never changed here
    int32_t lWinCount;
    int32_t lLostCount;
    int32_t lDrawCount;
    int32_t lFleeCount;
    int64_t lTitlePoints;  // the title is derived from it
};
static_assert(sizeof(tagUserScore) == 48);
static_assert(offsetof(tagUserScore, lGold) == 8);
static_assert(offsetof(tagUserScore, lKeepValue) == 16);
static_assert(offsetof(tagUserScore, lWinCount) == 24);
static_assert(offsetof(tagUserScore, lLostCount) == 28);
static_assert(offsetof(tagUserScore, lDrawCount) == 32);
static_assert(offsetof(tagUserScore, lFleeCount) == 36);
static_assert(offsetof(tagUserScore, lTitlePoints) == 40);
static_assert(alignof(tagUserScore) == 8);

#pragma pack(push, 1)

// The user's table rule, as the set-rule message carries it (58 bytes).
struct tagUserRule {
    uint8_t cbRuleMode;
    uint8_t cbRuleFlags[4];
    uint16_t wRuleValue1;
    uint16_t wRuleValue2;
    uint32_t dwRuleValues[4];
    char szRuleText[NAME_LEN];
};
static_assert(sizeof(tagUserRule) == 58);
static_assert(offsetof(tagUserRule, wRuleValue1) == 5);
static_assert(offsetof(tagUserRule, wRuleValue2) == 7);
static_assert(offsetof(tagUserRule, dwRuleValues) == 9);
static_assert(offsetof(tagUserRule, szRuleText) == 25);

struct tagScoreInfo {
    int64_t lScore;  // score change
    int64_t lRevenue;
    enScoreKind ScoreKind;
};
static_assert(sizeof(tagScoreInfo) == 20);

#pragma pack(pop)

struct tagServerUserData {
    uint8_t cbGender;       // 0, 1 or 2
    uint8_t cbMemberOrder;  // VIP level, 0 = none
    uint8_t cbUserStatus;
    char szName[NAME_LEN];  // zero-terminated, at most 32 bytes
    uint16_t wFaceID;
    uint16_t wTableID;  // INVALID_TABLE = none
    uint16_t wChairID;  // INVALID_CHAIR = none
    uint32_t dwUserID;
    uint32_t dwMemberOverDate;  // VIP expiry, seconds since 1970
    uint32_t dwExtraValue;      // copied to the wire record
    int64_t lExcessScore;       // score above the room's limit, held back
    tagUserScore UserScoreInfo;
    int32_t lCardsToolState;  // -1 in use this game, 0 none, > 0 expiry time
};

// Copies a text into a fixed field of nDestSize bytes: at most nDestSize - 1
// bytes, never ending inside a UTF-8 sequence, always terminated. A null source
// gives an empty text. Returns the length copied.
inline size_t CopyTextField(char* const pDest, const size_t nDestSize, const char* const pSrc,
                            const size_t nSrcMax = static_cast<size_t>(-1)) {
    if (pDest == nullptr || nDestSize == 0) return 0;
    size_t nLen = 0;
    if (pSrc != nullptr) {
        bool bCut = false;
        while (nLen < nSrcMax && pSrc[nLen] != '\0') {
            if (nLen == nDestSize - 1) {
                bCut = true;
                break;
            }
            ++nLen;
        }
        if (bCut && (static_cast<unsigned char>(pSrc[nLen]) & 0xC0) == 0x80) {
            // The cut falls inside a character: drop its leading bytes too.
            size_t nBack = nLen;
            while (nBack > 0 && (static_cast<unsigned char>(pSrc[nBack - 1]) & 0xC0) == 0x80)
                --nBack;
            if (nBack > 0 && (static_cast<unsigned char>(pSrc[nBack - 1]) & 0xC0) == 0xC0)
                nLen = nBack - 1;
        }
        for (size_t i = 0; i < nLen; ++i) pDest[i] = pSrc[i];
    }
    for (size_t i = nLen; i < nDestSize; ++i) pDest[i] = '\0';
    return nLen;
}

template <size_t N>
size_t CopyTextField(char (&dest)[N], const char* const pSrc,
                     const size_t nSrcMax = static_cast<size_t>(-1)) {
    return CopyTextField(dest, N, pSrc, nSrcMax);
}
