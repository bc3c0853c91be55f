// The table scene's room messages: logon, users and seats, system texts,
// the frame, gifts and props, and the game messages handed to the layer.
// Every record is read through a size-checking reader before use.

#include <cstring>

#include "Engine/Director.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/GameTableScene.h"
#include "Global/JUtility.h"
#include "Hall/HallGlobals.h"
#include "Network/GameSocket.h"
#include "Network/RoomPacket.h"
#include "Network/TableRoomRecords.h"
#include "Server/CMD_GameMatch.h"
#include "Server/CSingleManager.h"

namespace {
// Compared as a whole with the refusal text after fromServer has converted it, so one changed
// character sends the player down the ordinary failure path instead of back to the previous room.
constexpr const char* kPaidRoomText = "您已经在充值游戏房间了，不能同时在进入此游戏房间了！";
// Caps a user's equipment list in both places that fill it: onUserCome trims to this size and
// SUB_GR_USER_EQUIP stops appending at it.
constexpr uint16_t kMaxEquips = 64;
}  // namespace

// Callers need not test for null or for the mode: null gives an empty string, and offline text is
// copied unchanged.
std::string GameTableScene::fromServer(const char* const pszText) const {
    // Online texts arrive in the server's character set and are converted at this edge.
    if (pszText == nullptr) return std::string();
    return g_bIsOfflineMode ? std::string(pszText) : JUtility::g2u(pszText);
}

// The bounds test also turns 0xFFFF, the no-table mark, into null as long as the list holds no
// more than 65535 tables. Callers must therefore test the result before seating anyone.
TableInfo* GameTableScene::table(const uint16_t wTableID) {
    return wTableID < m_TableInfo.size() ? &m_TableInfo[wTableID] : nullptr;
}

// Asks every table, not just the one in the user's record, so an old seat is released even when
// that record is missing or has already been overwritten.
void GameTableScene::leaveAllTables(const int32_t nUserID) {
    for (TableInfo& t : m_TableInfo) t.leaveByUserID(nUserID);
}

// Messages carry unsigned ids while the map key is signed. onUserCome stores with the same cast as
// used here, so large ids still match. The map keeps ownership; null means the user is unknown.
const tagRoomUserInfo* GameTableScene::findUser(const uint32_t dwUserID) const {
    const auto it = m_Users.find(static_cast<int32_t>(dwUserID));
    return it != m_Users.end() ? it->second.get() : nullptr;
}

// For handlers that change the stored record in place. The pointer dies when the entry is erased
// by status 0, replaced by a new arrival record for the same id, or dropped by clearUsers, so it
// must not be kept between messages.
tagRoomUserInfo* GameTableScene::findUser(const uint32_t dwUserID) {
    const auto it = m_Users.find(static_cast<int32_t>(dwUserID));
    return it != m_Users.end() ? it->second.get() : nullptr;
}

// Tables hold plain user ids, so the chairs have to be emptied together with the map; otherwise
// they would name users that findUser can no longer find. The player's own id, table and chair are
// left as they were.
void GameTableScene::clearUsers() {
    m_Users.clear();
    for (TableInfo& t : m_TableInfo)
        for (int32_t& id : t.nUserID) id = kEmptyChair;
}

void GameTableScene::showUsersAtTable() {
    if (m_pTableLayer == nullptr) return;
    // Without the 0xFFFF test, a player who has no table would match every other user without one,
    // and they would all be shown as sitting with him.
    for (const auto& [id, user] : m_Users)
        if (user->wTableID == m_wTableID && m_wTableID != 0xFFFF)
            m_pTableLayer->updateUserStatus(*user, false);
}

// Goes out once the player's own arrival record or own seating has been stored, so m_wTableID and
// m_wChairID are already set when the answer comes.
void GameTableScene::sendGameInfo() {
    const CMD_GF_Info info{0};
    send(MAIN_FRAME, SUB_GF_INFO, &info, sizeof info);
}

// Routes by main code to one handler per group. True means the message was accepted, which
// includes some that are deliberately left alone; false means an unknown code or a message its
// handler refused.
bool GameTableScene::onSocketEvent(const uint16_t wMain, const uint16_t wSub, const void*,
                                   const void* const pData, const uint16_t wSize) {
    switch (wMain) {
        case MAIN_LOGON:
            return onLogonMessage(wSub, pData, wSize);
        case MAIN_USER:
            return onUserMessage(wSub, pData, wSize);
        // Accepted without looking at the data, so these two groups do not reach the caller as
        // unknown messages.
        case MAIN_SERVER_INFO:
        case MAIN_TABLE_STATUS:
            return true;
        case MAIN_MATCH:
            return onMatchMessage(wSub, pData, wSize);
        case MAIN_SYSTEM:
            // onSystemText reports nothing back, so a text that cannot be read still counts as
            // handled here, while any other sub code in this group is refused.
            if (wSub != SUB_GR_MESSAGE) return false;
            onSystemText(pData, wSize, false);
            return true;
        case MAIN_GAME:
            return onGameMessage(wSub, pData, wSize);
        case MAIN_FRAME:
            return onFrameMessage(wSub, pData, wSize);
        case MAIN_PRESENT:
            return onPresentMessage(wSub, pData, wSize);
        default:
            return false;
    }
}

bool GameTableScene::onLogonMessage(const uint16_t wSub, const void* const pData,
                                    const uint16_t wSize) {
    switch (wSub) {
        case SUB_GR_LOGON_SUCCESS: {
            CMD_GR_LogonSuccess rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            // onUserCome and onUserStatus recognise the player's own records by this id, so it has
            // to be stored before they arrive. Otherwise his table and chair would not be taken
            // from them.
            m_nUserID = static_cast<int32_t>(rec.dwUserID);
            m_nLogonAttempts = 0;
            return true;
        }
        case SUB_GR_LOGON_ERROR: {
            uint32_t code = 0;
            char text[LEN_LOGON_ERROR_TEXT] = {};
            if (!room::ReadLogonError(pData, wSize, code, text, sizeof text)) return false;
            const std::string message = fromServer(text);
            // This one refusal is told apart by its wording, not by the code read along with it,
            // and leads back to the previous room. Other texts are shown, with a stock sentence
            // standing in for an empty one.
            if (message == kPaidRoomText) {
                doEnterPrevRoom();
            } else {
                // A refused logon is told to the player; nothing more is tried.
                doEnterRoomFailed(message.empty() ? "登录房间失败，请稍后再试..." : message);
            }
            return true;
        }
        case SUB_GR_LOGON_FINISH: {
            // The player may already hold a seat when the logon ends. If his stored record names
            // table 12, no new seat is requested and the layer is refreshed from m_Users; with no
            // record, or with 0xFFFF, doAutoSit asks for a seat.
            const tagRoomUserInfo* self = findUser(static_cast<uint32_t>(m_nUserID));
            const bool bAtTable = self != nullptr && self->wTableID != 0xFFFF;
            if (!bAtTable) {
                doAutoSit(0xFFFF);
            } else if (m_pTableLayer != nullptr) {
                m_pTableLayer->updateLeftStatus(nullptr);
                m_pTableLayer->updateRightStatus(nullptr);
                showUsersAtTable();
            }
            return true;
        }
        default:
            return false;
    }
}

// Builds a complete new record, which replaces any earlier one for the same id, and then brings
// the tables, the player's own seat and the layer into line with it, in that order. A record that
// fails to read changes nothing.
bool GameTableScene::onUserCome(const void* const pData, const uint16_t wSize) {
    room::tagUserRecordView view{};
    if (!room::ReadUserRecord(pData, wSize, view)) return false;
    const tagUserInfoHead& h = view.head;
    auto info = std::make_unique<tagRoomUserInfo>();
    info->wTableID = h.wTableID;
    info->wChairID = h.wChairID;
    info->cbUserStatus = h.cbUserStatus;
    info->nUserID = static_cast<int32_t>(h.dwUserID);
    info->cbGender = h.cbGender;
    info->wFaceID = h.wFaceID;
    info->dwVipLevel = h.cbVipLevel;
    info->lScore = h.UserScoreInfo.lScore;
    info->dwUserValue = h.dwUserValue;
    // The first operand is widened so that the whole sum runs in 64 bits. With 30 wins, 50 losses
    // and 20 draws there are 100 plays and a rate of 30.0; with no plays the rate stays 0 and the
    // division is skipped.
    const int64_t plays = int64_t{h.UserScoreInfo.lWinCount} + h.UserScoreInfo.lLostCount +
                          h.UserScoreInfo.lDrawCount;
    info->dwPlayCount = plays > 0 ? static_cast<uint32_t>(plays) : 0;
    info->fWinRate = plays > 0 ? static_cast<float>(h.UserScoreInfo.lWinCount) * 100.0f /
                                     static_cast<float>(plays)
                               : 0.0f;
    // Online only the low 32 bits count, read as signed, so 0xFFFFFFFF in that half gives -1
    // points. Offline the value is used at full width.
    const int64_t points = g_bIsOfflineMode ? h.UserScoreInfo.lTitlePoints
                                            : static_cast<int32_t>(h.UserScoreInfo.lTitlePoints);
    room::CopyText(info->szTitle, CSingleManager::GetUserTitle(points));
    const std::string name = g_bIsOfflineMode ? std::string(view.szName) : fromServer(view.szName);
    room::CopyText(info->szName, name.c_str());
    info->dwCustomFaceID = h.dwCustomFaceID;
    info->equips = view.equips;
    if (info->equips.size() > kMaxEquips) info->equips.resize(kMaxEquips);

    // The raw pointer is taken before the move because info is null afterwards. The object itself
    // stays where it is on the heap, now owned by the map, so the pointer remains good for the
    // rest of the method.
    tagRoomUserInfo* const user = info.get();
    m_Users[user->nUserID] = std::move(info);
    // Old seats are released before the new one is taken. If a user known at table 3 is announced
    // again at table 5, skipping this would leave his id at both.
    leaveAllTables(user->nUserID);
    // Only statuses 2, 3 and 5 occupy a chair; with any other status the user is stored but not
    // seated, even if the record names a table.
    const uint8_t s = user->cbUserStatus;
    if (TableInfo* t = table(user->wTableID); t != nullptr && (s == 5 || s == 3 || s == 2))
        t->doUserSitdown(user->wChairID, user->nUserID);
    // The player's own seat must be updated before the table comparison that follows, which would
    // otherwise use his previous table and could leave his own status out of the layer.
    if (user->nUserID == m_nUserID) {
        m_wTableID = user->wTableID;
        m_wChairID = user->wChairID;
        if (m_pTableLayer != nullptr)
            m_pTableLayer->setTableUserChairID(m_wTableID, m_nUserID, m_wChairID);
        sendGameInfo();
    }
    if (m_wTableID != 0xFFFF && user->wTableID == m_wTableID && m_pTableLayer != nullptr)
        m_pTableLayer->updateUserStatus(*user, false);
    return true;
}

// Handles three cases in turn: the player himself sitting down, anyone leaving a seat (0, 1 or 6),
// and every other change for a user already known. The order matters, because the first case also
// works without a stored record, while the last refuses unknown users.
bool GameTableScene::onUserStatus(const void* const pData, const uint16_t wSize) {
    CMD_GR_UserStatus rec{};
    if (!room::ReadFixed(pData, wSize, rec)) return false;
    const int32_t id = static_cast<int32_t>(rec.dwUserID);
    tagRoomUserInfo* const user = findUser(rec.dwUserID);
    const uint8_t s = rec.cbUserStatus;
    if (id == m_nUserID && s == 2) {
        // Saved before the record is overwritten, since the ready message depends on the step
        // taken: going from 1 to 2 schedules it, while 2 to 2, or a player with no stored record,
        // does not.
        const uint8_t before = user != nullptr ? user->cbUserStatus : 0;
        if (user != nullptr) {
            user->wTableID = rec.wTableID;
            user->wChairID = rec.wChairID;
            user->cbUserStatus = s;
        }
        leaveAllTables(id);
        if (TableInfo* t = table(rec.wTableID)) t->doUserSitdown(rec.wChairID, id);
        m_wTableID = rec.wTableID;
        m_wChairID = rec.wChairID;
        if (m_pTableLayer != nullptr) {
            // The layer learns the player's table and chair before anyone is shown. All users
            // there are then replayed, because their earlier records were passed on only if they
            // matched the table he had at that time.
            m_pTableLayer->setTableUserChairID(m_wTableID, m_nUserID, m_wChairID);
            showUsersAtTable();
        }
        sendGameInfo();
        if (before == 1) scheduleOnce("ready", kReadyDelay, [this](float) { sendReadyMsg(); });
        return true;
    }
    // Chairs are released first for all three statuses, whether or not the user is known. After
    // that 0 removes the user from the map, 1 keeps him with a changed seat, and 6 needs nothing
    // more.
    if (s == 0 || s == 1 || s == 6) {
        leaveAllTables(id);
        if (s == 0) {
            // The copy has to come before the erase, which destroys the object that user points
            // to, while the layer still needs the details of the one who left. For an unknown user
            // it is a blank record with just id, seat and status filled in.
            tagRoomUserInfo temp = user != nullptr ? *user : tagRoomUserInfo{};
            temp.nUserID = id;
            temp.wTableID = rec.wTableID;
            temp.wChairID = rec.wChairID;
            temp.cbUserStatus = s;
            m_Users.erase(id);
            if (m_pTableLayer != nullptr) m_pTableLayer->updateUserStatus(temp, true);
        } else if (s == 1 && id == m_nUserID && user != nullptr) {
            user->wTableID = rec.wTableID;
            user->wChairID = rec.wChairID;
            user->cbUserStatus = s;
            if (m_pTableLayer != nullptr) m_pTableLayer->updateUserStatus(*user, false);
        } else if (s == 1 && user != nullptr) {
            // The seat he left is cleared at the table.
            tagRoomUserInfo temp = *user;
            temp.cbUserStatus = s;
            user->cbUserStatus = s;
            // Both the test and the copy use the seat the user is leaving, not the one in the
            // message, so the layer is told which chair to change.
            if (m_pTableLayer != nullptr && user->wTableID == m_wTableID)
                m_pTableLayer->updateUserStatus(temp, false);
            // The new seat is stored last. If a user at table 7 stands up and the message says
            // 0xFFFF, storing that first would make the comparison with the player's table 7 fail,
            // and the layer would not hear of it.
            user->wTableID = rec.wTableID;
            user->wChairID = rec.wChairID;
        }
        return true;
    }
    // From here on a stored record is needed, since the message brings a seat and a status but no
    // name, score or face to show.
    if (user == nullptr) return false;
    user->wTableID = rec.wTableID;
    user->wChairID = rec.wChairID;
    user->cbUserStatus = s;
    // Clears the old chair before the new one is taken, so that a change of seat does not leave
    // the id in two places.
    leaveAllTables(id);
    if (TableInfo* t = table(rec.wTableID); t != nullptr && (s == 2 || s == 3 || s == 5))
        t->doUserSitdown(rec.wChairID, id);
    if (m_wTableID != 0xFFFF && rec.wTableID == m_wTableID && m_pTableLayer != nullptr)
        m_pTableLayer->updateUserStatus(*user, s == 2);
    return true;
}

// Stored users are updated whether or not a layer exists; the layer is told afterwards if it is
// there. A readable message therefore still counts as handled without a layer, unlike in
// onGameMessage and onMatchMessage, which refuse it.
bool GameTableScene::onUserMessage(const uint16_t wSub, const void* const pData,
                                   const uint16_t wSize) {
    switch (wSub) {
        case SUB_GR_USER_COME:
            return onUserCome(pData, wSize);
        case SUB_GR_USER_STATUS:
            return onUserStatus(pData, wSize);
        case SUB_GR_USER_SCORE: {
            CMD_GR_UserScore rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            // The stored score matters beyond display: doAutoSit compares the player's own with
            // the room's minimum before asking for a seat. The layer gets the record even when the
            // user is unknown.
            if (tagRoomUserInfo* user = findUser(rec.dwUserID)) user->lScore = rec.UserScore.lScore;
            if (m_pTableLayer != nullptr) m_pTableLayer->updateUserScore(rec);
            return true;
        }
        case SUB_GR_SIT_FAILED: {
            char text[LEN_SIT_FAILED_TEXT] = {};
            if (!room::ReadSitFailed(pData, wSize, text, sizeof text)) return false;
            doEnterRoomFailed(fromServer(text));
            return true;
        }
        case SUB_GR_USER_VIP_LEVEL: {
            CMD_GR_UserVipLevel rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            tagRoomUserInfo* const user = findUser(rec.dwUserID);
            // The new level is kept and shown only for users at the player's own table. The 0xFFFF
            // test stops two users without a table from counting as sitting together.
            if (user != nullptr && user->wTableID == m_wTableID && m_wTableID != 0xFFFF) {
                user->dwVipLevel = rec.cbVipLevel;
                if (m_pTableLayer != nullptr) m_pTableLayer->updateUserStatus(*user, false);
            }
            // Outside the table test on purpose of reach: the hall text is set for the player
            // himself even when he has no seat or no stored record.
            if (static_cast<int32_t>(rec.dwUserID) == m_nUserID) SetHallText(g_pszMemberOrder, "1");
            return true;
        }
        case SUB_GR_RELIEF_RESULT: {
            CMD_GR_ReliefResult rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubGetReliefResult(rec);
            return true;
        }
        case SUB_GR_DROP_INFO: {
            CMD_GR_DropInfo rec{};
            if (!room::ReadDropInfo(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubUpdateDropInfo(rec);
            return true;
        }
        case SUB_GR_UPDATE_USER_INFO: {
            CMD_GR_UpdateUserInfo rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubUpdateUserInfo(rec);
            return true;
        }
        case SUB_GR_USER_EQUIP: {
            // The layout is a 4-byte user id followed by whole equipment records, and a leftover
            // part of a record refuses the message. The size is checked against 4 before the
            // subtraction, which would go negative for shorter data. Exactly 4 bytes is valid and
            // adds nothing.
            if (pData == nullptr || wSize < 4 || (wSize - 4) % sizeof(tagUserEquipInfo) != 0)
                return false;
            uint32_t id = 0;
            // Copied out byte by byte, as are the records after it, because the packet buffer need
            // not be aligned for a direct read.
            std::memcpy(&id, pData, 4);
            tagRoomUserInfo* const user = findUser(id);
            if (user == nullptr) return false;
            const auto* p = static_cast<const uint8_t*>(pData) + 4;
            for (size_t n = (wSize - 4) / sizeof(tagUserEquipInfo); n > 0; --n) {
                // New items go after those already stored. With 62 held and five in the message,
                // two are added and three are dropped, and the message still counts as handled.
                if (user->equips.size() >= kMaxEquips) break;
                tagUserEquipInfo e{};
                std::memcpy(&e, p, sizeof e);
                p += sizeof e;
                user->equips.push_back(e);
            }
            if (m_pTableLayer != nullptr && user->wTableID == m_wTableID)
                m_pTableLayer->updateUserStatus(*user, false);
            return true;
        }
        case SUB_GR_UPDATE_CARDS_TOOL: {
            CMD_GR_UpdateCardsTool rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubUpdateRecordCount(rec.dwCount);
            return true;
        }
        case SUB_GR_UPDATE_GAME_TASK: {
            CMD_GR_UpdateGameTask rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubUpdateGameTask(rec);
            return true;
        }
        case SUB_GR_GET_TASK_PRIZE: {
            room::tagTaskPrize prize{};
            if (!room::ReadTaskPrize(pData, wSize, prize)) return false;
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubGetTaskPrizeSuccess(prize);
            return true;
        }
        case SUB_GR_GET_TASK_PRIZE_FAIL: {
            char text[LEN_MESSAGE_TEXT] = {};
            if (!room::ReadText(pData, wSize, 0, text, sizeof text)) return false;
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubGetTaskPrizeFailed(fromServer(text));
            return true;
        }
        case SUB_GR_GAME_TASK_INFO:
            // The one case here that hands on raw bytes: no record is read first, so checking the
            // size is left to the layer, and the result is true whatever it finds.
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubGameTaskInfo(pData, wSize);
            return true;
        case SUB_GR_USER_FIRST_SIT: {
            CMD_GR_UserFirstSitTable rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubUserFirstSitTable(rec.dwUserID);
            return true;
        }
        default:
            return false;
    }
}

// Serves both the system group and the frame group. Either can show a text, but only a system
// message, with bFrame false, can close the room. An unreadable record is dropped without effect.
void GameTableScene::onSystemText(const void* const pData, const uint16_t wSize,
                                  const bool bFrame) {
    CMD_GR_Message rec{};
    if (!room::ReadMessage(pData, wSize, rec)) return;
    const std::string text = fromServer(rec.szContent);
    // The type is a set of bits tested independently, so one message can both show its text and
    // lead back to the lobby.
    if ((rec.wMessageType & SMT_EJECT) != 0 && m_pTableLayer != nullptr)
        m_pTableLayer->onSubGameMessage(text);
    // The change of scene runs from a timer, not inside the socket callback, so the text just
    // handed to the layer is not cut off at once.
    if (!bFrame && (rec.wMessageType & (SMT_CLOSE_ROOM | SMT_CLOSE_GAME)) != 0)
        scheduleOnce("roomClosed", 3, [this](float) { doGoBackToLobbyScene(2000); });
}

bool GameTableScene::onGameMessage(const uint16_t wSub, const void* const pData,
                                   const uint16_t wSize) {
    // A game end may come without a record; chat and settings are closed all the same, but the
    // result is false, as for every other empty game message. Nothing below this point sees null
    // or empty data.
    if (pData == nullptr || wSize == 0) {
        if (wSub == SUB_S_GAME_END) {
            if (m_pTableLayer != nullptr) m_pTableLayer->closeChatAndSettings();
        }
        return false;
    }
    if (m_pTableLayer == nullptr) return false;
    GameTableLayer& layer = *m_pTableLayer;
    switch (wSub) {
        case SUB_S_SEND_CARD: {
            // Cards being dealt means the wait for players is over, so the timer set in doAutoSit
            // must not move the player to another room in the middle of a game. It is cancelled
            // before the record is read, so even an unreadable deal stops it.
            unschedule("nextRoom");
            CMD_S_SendCard rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubSendCard(rec);
            return true;
        }
        case SUB_S_BRIGHT_START: {
            CMD_S_BrightCardStart rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubBrightCardStart(rec);
            return true;
        }
        case SUB_S_CALL_LORD: {
            CMD_S_CallLord rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubCallLord(rec);
            return true;
        }
        case SUB_S_SNAG_LORD: {
            CMD_S_SnagLord rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubSnagLord(rec);
            return true;
        }
        case SUB_S_LORD_BRIGHT_CARD: {
            CMD_S_LordBrightCard rec{};
            bool bHand = false;
            if (!ReadLordBrightCard(pData, wSize, rec, &bHand)) return false;
            layer.onSubLordBrightCard(rec, bHand);
            return true;
        }
        case SUB_S_OUT_CARDS_INFO: {
            CMD_S_OutCardsInfo rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubOutCardInfo(rec);
            return true;
        }
        case SUB_S_OUT_CARD: {
            CMD_S_OutCard rec{};
            if (!ReadOutCard(pData, wSize, rec)) return false;
            layer.onSubOutCard(rec);
            return true;
        }
        case SUB_S_PASS_CARD: {
            CMD_S_PassCard rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubPassCard(rec);
            return true;
        }
        case SUB_S_GAME_END: {
            CMD_S_GameEnd rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubGameEnd(rec);
            // Closed after the result has been passed on. A record that fails to read returns
            // earlier and leaves both open.
            layer.closeChatAndSettings();
            return true;
        }
        case SUB_S_USER_TRUSTEE: {
            CMD_S_UserTrustee rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubUserTrust(rec);
            return true;
        }
        // Accepted without any action, though only when it carries data, since empty messages have
        // already been refused.
        case SUB_S_KICK_OUT:
            return true;
        case SUB_S_TIMES_CARD: {
            CMD_S_TimesCard rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubUseTimesCard(rec);
            return true;
        }
        case SUB_S_ADD_MATCH_SCORE: {
            CMD_S_AddMatchScore rec{};
            if (!ReadGameRecord(pData, wSize, rec)) return false;
            layer.onSubAddMatchScore(rec);
            return true;
        }
        default:
            return false;
    }
}

bool GameTableScene::onFrameMessage(const uint16_t wSub, const void* const pData,
                                    const uint16_t wSize) {
    switch (wSub) {
        case SUB_GF_OPTION:
            if (pData == nullptr || wSize < 1) return false;
            // Kept for the SUB_GF_SCENE message, which is judged by this value, so the option has
            // to arrive first. Only the first byte is read; longer data is accepted.
            m_cbGameStatus = *static_cast<const uint8_t*>(pData);
            return true;
        case SUB_GF_SCENE: {
            if (m_pTableLayer == nullptr) return false;
            const tagRoomUserInfo* self = findUser(static_cast<uint32_t>(m_nUserID));
            const uint8_t s = self != nullptr ? self->cbUserStatus : 0;
            // The scene is passed on only when the user's status and the game status agree: 2 with
            // a free table, or 5 with a game between the send and play stages. Status 5 with a
            // free table is accepted but dropped, as is a scene for a player with no stored
            // record, whose status counts as 0.
            const bool bSeated = s == 2 && m_cbGameStatus == GAME_STATUS_FREE;
            const bool bPlaying =
                s == 5 && m_cbGameStatus >= GAME_STATUS_SEND && m_cbGameStatus <= GAME_STATUS_PLAY;
            if (!bSeated && !bPlaying) return true;
            return m_pTableLayer->onSubGameStatus(m_cbGameStatus, pData, wSize);
        }
        case SUB_GF_USER_CHAT: {
            CMD_GF_UserChat rec{};
            if (!room::ReadChat(pData, wSize, rec)) return false;
            // The converted text is a separate string, so copying it back over the buffer it came
            // from involves no overlap.
            if (!g_bIsOfflineMode)
                room::CopyText(rec.szChatMessage, fromServer(rec.szChatMessage).c_str());
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubUserChat(rec);
            return true;
        }
        case SUB_GF_MESSAGE:
            onSystemText(pData, wSize, true);
            return true;
        default:
            return false;
    }
}

bool GameTableScene::onPresentMessage(const uint16_t wSub, const void* const pData,
                                      const uint16_t wSize) {
    switch (wSub) {
        // Shares one layer call with the success message below, which also brings a change of
        // charm; this notice has none and passes 0.
        case SUB_GF_SEND_GIFT: {
            CMD_GF_GiftNotify rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr)
                m_pTableLayer->onSubSendUserGift(rec.dwSendUserID, rec.dwRcvUserID, rec.wGiftID, 0);
            return true;
        }
        case SUB_GF_SEND_GIFT_SUCCESS: {
            CMD_GF_SendFlowerSuccessed rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr)
                m_pTableLayer->onSubSendUserGift(rec.dwSendUserID, rec.dwRcvUserID, rec.dwGiftID,
                                                 rec.lCharmChange);
            return true;
        }
        case SUB_GF_SEND_GIFT_FAILED: {
            CMD_GF_SendFlowerFailed rec{};
            if (!room::ReadSendFlowerFailed(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr)
                m_pTableLayer->onSubSendGiftFailed(fromServer(rec.szDescribe));
            return true;
        }
        case SUB_GF_PRESENT_IGNORED:
            return true;
        case SUB_GF_USE_PROP_RESULT: {
            CMD_GF_UsePropResult rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            if (m_pTableLayer != nullptr) m_pTableLayer->onSubUserUsePropResult(rec);
            return true;
        }
        default:
            return false;
    }
}

bool GameTableScene::onMatchMessage(const uint16_t wSub, const void* const pData,
                                    const uint16_t wSize) {
    // Every match message ends at the layer, so without one they are all refused before their sub
    // code is looked at.
    if (m_pTableLayer == nullptr) return false;
    GameTableLayer& layer = *m_pTableLayer;
    switch (wSub) {
        case SUB_GR_USER_MATCH_INFO: {
            CMD_GR_UserMatchInfo rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            // The name is a fixed array filled straight from the packet and may lack a terminator.
            // Forcing one into the last place lets it be read as a C string, at the cost of the
            // last byte of a name that fills the array.
            rec.szMatchName[LEN_MATCH_NAME - 1] = '\0';
            layer.onSubUserMatchInfo(rec);
            return true;
        }
        case SUB_GR_FINISH_MATCH: {
            CMD_GR_FinishMatch rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            layer.onSubFinishMatch(rec);
            return true;
        }
        case SUB_GR_SIGNUP_MATCH_SUCCESS: {
            CMD_GR_SignUpMatchSuccessed rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            layer.onSubSignUpMatchSuccessed(rec);
            return true;
        }
        case SUB_GR_SIGNUP_MATCH_FAILED: {
            char text[512] = {};
            if (!room::ReadText(pData, wSize, 9, text, sizeof text)) return false;
            layer.onSubSignUpMatchFailed(fromServer(text));
            return true;
        }
        case SUB_GR_SHOW_ADD_STAMINA: {
            CMD_GR_ShowAddStamina rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            layer.onSubShowAddStamina(rec);
            return true;
        }
        case SUB_GR_ADD_STAMINA_SUCCESS: {
            CMD_GR_AddStaminaSuccessed rec{};
            if (!room::ReadFixed(pData, wSize, rec)) return false;
            layer.onSubAddStaminaSuccessed(rec);
            return true;
        }
        case SUB_GR_ADD_STAMINA_FAILED: {
            char text[512] = {};
            if (!room::ReadText(pData, wSize, 0, text, sizeof text)) return false;
            layer.onSubAddStaminaFailed(fromServer(text));
            return true;
        }
        default:
            return false;
    }
}
