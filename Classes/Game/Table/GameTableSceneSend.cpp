// The table scene's sends: each does nothing without a socket.

#include "Game/Table/GameTableLayer.h"
#include "Game/Table/GameTableScene.h"
#include "Global/AppGlobals.h"
#include "Global/JUtility.h"
#include "Global/QuestionScene.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Network/GameSocket.h"
#include "Network/RoomPacket.h"
#include "Server/CMD_Game.h"

// Also run by the "ready" timer that onUserStatus sets when the player goes from status 1 to 2.
void GameTableScene::sendReadyMsg() {
    send(MAIN_FRAME, SUB_GF_USER_READY);
}

void GameTableScene::sendStandupMsg() {
    send(MAIN_USER, SUB_GR_USER_STANDUP_REQ);
}

void GameTableScene::sendCallLordMsg(const uint8_t cbFlag) {
    const CMD_C_CallLord rec{cbFlag};
    send(MAIN_GAME, SUB_C_CALL_LORD, &rec, sizeof rec);
}

void GameTableScene::sendSnagLordMsg(const uint8_t cbFlag) {
    const CMD_C_SnagLord rec{cbFlag};
    send(MAIN_GAME, SUB_C_SNAG_LORD, &rec, sizeof rec);
}

void GameTableScene::sendBrightCardMsg(const uint8_t cbFlag) {
    const CMD_C_LordBrightCard rec{cbFlag};
    send(MAIN_GAME, SUB_C_LORD_BRIGHT_CARD, &rec, sizeof rec);
}

void GameTableScene::sendOutCardMsg(const uint8_t cbCards[], const uint8_t cbCount,
                                    const uint8_t cbKind) {
    CMD_C_OutCard rec{};
    rec.cbCardType = cbKind;
    // Only the size returned here is sent, not the whole record. Zero means the cards could not be
    // packed, and nothing goes out; an empty play is dropped too, since passing has its own
    // message.
    const uint16_t size = SetOutCardData(rec, cbCards, cbCount);
    if (size == 0 || cbCount == 0) return;
    send(MAIN_GAME, SUB_C_OUT_CARD, &rec, size);
}

void GameTableScene::sendPassCardMsg() {
    send(MAIN_GAME, SUB_C_PASS_CARD);
}

void GameTableScene::sendUserTrustMsg(const bool bOn) {
    const CMD_C_UserTrustee rec{bOn ? TRUST_SERVER : TRUST_NONE};
    send(MAIN_GAME, SUB_C_USER_TRUSTEE, &rec, sizeof rec);
}

// Null is treated as empty text. The length sent is the one BuildChat returns, and a result of 0
// sends nothing.
void GameTableScene::sendUserChatMsg(const char* const pszText, const uint32_t dwTargetUserID) {
    CMD_GF_UserChat rec{};
    // Online the room speaks GBK.
    const std::string text = g_bIsOfflineMode || pszText == nullptr
                                 ? std::string(pszText != nullptr ? pszText : "")
                                 : JUtility::u2g(pszText);
    const uint16_t size =
        room::BuildChat(rec, 0, static_cast<uint32_t>(m_nUserID), dwTargetUserID, text.c_str());
    if (size > 0) send(MAIN_FRAME, SUB_GF_USER_CHAT, &rec, size);
}

void GameTableScene::sendUseGameReocrdMsg() {
    const CMD_GF_UseProp rec{PROP_CARD_COUNTER, 1};
    send(MAIN_PRESENT, SUB_GF_USE_PROP, &rec, sizeof rec);
}

void GameTableScene::sendUseTimesCardMsg(const uint32_t dwPropID) {
    if (g_bIsOfflineMode || m_pTableLayer == nullptr) return;
    const uint8_t phase = m_pTableLayer->getGamePhase();
    // Outside the phases from dealing to playing the request is dropped without telling the
    // player.
    if (phase < PHASE_DEALING || phase > PHASE_PLAYING) return;
    const CMD_GF_UseProp rec{dwPropID, 1};
    send(MAIN_PRESENT, SUB_GF_USE_PROP, &rec, sizeof rec);
}

void GameTableScene::sendUserGift(const uint16_t wGiftID, const uint32_t dwReceiver) {
    const CMD_GF_SendGift rec{1, wGiftID, 1, dwReceiver};
    send(MAIN_PRESENT, SUB_GF_SEND_GIFT, &rec, sizeof rec);
}

void GameTableScene::sendAddStaminaMsg() {
    send(MAIN_MATCH, SUB_GR_ADD_STAMINA_REQ);
}

void GameTableScene::sendFinishMatchMsg() {
    send(MAIN_MATCH, SUB_GR_FINISH_MATCH_REQ);
}

void GameTableScene::sendGetTaskPrize(const uint16_t wKind, const uint32_t dwID) {
    if (g_bIsOfflineMode) return;
#pragma pack(push, 1)
    // Packed so that the id follows the 2-byte kind directly. With usual alignment two padding
    // bytes would come between them and make 8 bytes; the assertion stops the build if the record
    // is not 6.
    struct {
        uint16_t wKind;
        uint32_t dwID;
    } rec{wKind, dwID};
#pragma pack(pop)
    static_assert(sizeof rec == 6);
    send(MAIN_USER, SUB_GR_GET_TASK_PRIZE_REQ, &rec, sizeof rec);
}

void GameTableScene::sendGetUserGold(const uint32_t dwUserID) {
    if (!g_bIsOfflineMode) send(MAIN_USER, SUB_GR_USER_GET_GOLD_REQ, &dwUserID, sizeof dwUserID);
}

void GameTableScene::sendGetUserVipStatus(const uint32_t dwUserID) {
    if (!g_bIsOfflineMode) send(MAIN_USER, SUB_GR_USER_GET_VIP_REQ, &dwUserID, sizeof dwUserID);
}

bool GameTableScene::isNextRoomTimerRunning() const {
    return isScheduled("nextRoom");
}

// Asked again when the "nextRoom" timer fires. Room type 1 is refused because that timer counts
// the type down by one, and so is any phase from dealing to played. A table with no free chair
// also keeps the player where he is, while having no table does not.
bool GameTableScene::isCanEnterNextRoom() const {
    if ((g_nCurrentServerType & 0x02) == 0 || g_nCurrentGameKind == -1 || g_nCurrentRoomType == 1)
        return false;
    if (m_pTableLayer != nullptr) {
        const uint8_t phase = m_pTableLayer->getGamePhase();
        if (phase >= PHASE_DEALING && phase <= PHASE_PLAYED) return false;
    }
    const TableInfo* const t = m_wTableID < m_TableInfo.size() ? &m_TableInfo[m_wTableID] : nullptr;
    return t == nullptr || t->getFreeChairCount() > 0;
}

// Forgets the current seat first, then goes through the score check, the connection and the
// request, stopping at the first that fails. The seat stays cleared even if no request is sent.
void GameTableScene::doAutoSit(const uint16_t wTableID) {
    m_wTableID = 0xFFFF;
    m_wChairID = 0xFFFF;
    if (!g_bIsOfflineMode) {
        const tagRoomUserInfo* self = findUser(static_cast<uint32_t>(m_nUserID));
        const int64_t score = self != nullptr ? self->lScore : 0;
        // Applies online only, and not to room types 1 and 4. An unknown player counts as having
        // 0. Types 2 and 3 open a purchase before giving up; others simply stop.
        if (score < g_nMinEnterScore && g_nCurrentRoomType != 1 && g_nCurrentRoomType != 4) {
            if (g_nCurrentRoomType == 2)
                doBuyPropByMoneyEvent("LobbyBuy", "LobbyBuy-NorGold", 1, true);
            if (g_nCurrentRoomType == 3)
                doBuyPropByMoneyEvent("LobbyBuy", "LobbyBuy-VipGold", 1, true);
            return;
        }
    }
    // Without a connection the logon comes first. When it finishes and the player has no seat,
    // onLogonMessage calls this method again with 0xFFFF, so a table asked for here is not carried
    // over.
    if (m_pSocket == nullptr) {
        doLoginIn(true);
        return;
    }
    const CMD_GR_UserAutoSit rec = room::MakeAutoSit(wTableID);
    send(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, &rec, sizeof rec);
    // Cancelled by the first cards dealt. The conditions are checked when it fires, as they may
    // have changed while waiting; if they fail, it is not set again here.
    scheduleOnce("nextRoom", kNextRoomSeconds, [this](float) {
        if (!isCanEnterNextRoom()) return;
        // Nobody came: down one room, whose address the web service names.
        closeSocket();
        // The users belong to the room being left and must be gone before another room's records
        // arrive.
        clearUsers();
        // Type 3 becomes 2, for example; the check above has already ruled out 1, so this does not
        // reach 0 from there. It must come before the address is requested.
        --g_nCurrentRoomType;
        askServerAddress();
    });
}
