#pragma once
// The hall's globals: the signed-in player and the current room, read directly
// by the table scene, the room protocol and the payment flow. Texts are UTF-8,
// zero-terminated and cut at their size (never inside a character); write them
// with SetHallText.

#include <cstddef>
#include <string>
#include <vector>

#include "Global/AppGlobals.h"

extern char g_pszUserID[16];        // player id, decimal
extern char g_pszUserAccount[33];   // account name: 32 characters and the terminator
extern char g_pszUserNickName[64];  // nickname
extern char g_pszUserPassword[33];  // lower-case MD5 hex digest of the password
extern char g_pszAvatarID[4];       // face id, decimal
extern char g_pszUserGold[32];      // gold, decimal
extern char g_pszUserCostTicket[32];
extern char g_pszUserSpinTicket[32];
extern char g_pszMemberOrder[2];  // VIP order, one digit
extern char g_pszIP[16];          // room server address, dotted
extern char g_pszPort[8];         // room server port
extern int g_nMinEnterScore;
extern int g_nMaxEnterScore;
extern int g_nCurrentRoomType;
extern int g_nCurrentServerType;  // bit set of kServerType*
extern int g_nCurrentGameKind;    // starts -1
extern int g_nCurrentRoomStatus;  // room group the lobby shows; starts -1
extern std::string g_strCustomAvatarUrl;
extern std::vector<std::string> g_vecRollTipsText;
extern std::vector<std::string> g_vecGameNoteText;

constexpr int kServerTypeOffline = 1;
constexpr int kServerTypeGold = 2;
constexpr int kServerTypeArena = 4;

// Copies a text into a hall global: cut to fit (never inside a UTF-8
// character), always terminated; null gives "".
size_t SetHallText(char* pszDest, size_t nDestSize, const char* pszText);
template <size_t N>
size_t SetHallText(char (&szDest)[N], const char* pszText) {
    return SetHallText(szDest, N, pszText);
}

// Puts every hall global back to its start value (tests, signing out).
void ResetHallGlobals();
