/*
 * Holds the hall's shared state as plain global buffers and values that other code reads directly.
 * SetHallText is the bounded way to fill a buffer, and ResetHallGlobals returns the whole set to
 * its start values.
 */
#include "Hall/HallGlobals.h"

#include "Server/UserRecords.h"

char g_pszUserID[16] = "";
char g_pszUserAccount[33] = "";
char g_pszUserNickName[64] = "";
char g_pszUserPassword[33] = "";
char g_pszAvatarID[4] = "";
char g_pszUserGold[32] = "";
char g_pszUserCostTicket[32] = "";
char g_pszUserSpinTicket[32] = "";
// Room for one digit and the terminator, so an order of "12" written through SetHallText would be
// kept as "1".
char g_pszMemberOrder[2] = "";
char g_pszIP[16] = "";
char g_pszPort[8] = "";
int g_nMinEnterScore = 0;
int g_nMaxEnterScore = 0;
int g_nCurrentRoomType = 0;
int g_nCurrentServerType = 0;
// g_nCurrentGameKind is defined by the core (Server/CSingleManager.cpp), which reads it.
int g_nCurrentRoomStatus = -1;
std::string g_strCustomAvatarUrl;
std::vector<std::string> g_vecRollTipsText;
std::vector<std::string> g_vecGameNoteText;

size_t SetHallText(char* const pszDest, const size_t nDestSize, const char* const pszText) {
    return CopyTextField(pszDest, nDestSize, pszText);
}

void ResetHallGlobals() {
    // A zero in the first byte is enough to make a buffer read as an empty C string.
    for (char* const psz : {g_pszUserID, g_pszUserAccount, g_pszUserNickName, g_pszUserPassword,
                            g_pszAvatarID, g_pszUserGold, g_pszUserCostTicket, g_pszUserSpinTicket,
                            g_pszMemberOrder, g_pszIP, g_pszPort})
        psz[0] = '\0';
    g_nMinEnterScore = 0;
    g_nMaxEnterScore = 0;
    g_nCurrentRoomType = 0;
    g_nCurrentServerType = 0;
    // Defined in the core but reset here with the rest; -1 is its start value, as 0 is for the
    // room type.
    g_nCurrentGameKind = -1;
    g_nCurrentRoomStatus = -1;
    g_strCustomAvatarUrl.clear();
    g_vecRollTipsText.clear();
    g_vecGameNoteText.clear();
}
