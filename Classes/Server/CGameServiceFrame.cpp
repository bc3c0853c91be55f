/*
 * Runs one room around a single table: it ties connections to users, passes incoming messages and
 * timer ticks on, and sends records back out. SetServiceParameter must come before OnStart, which
 * builds the bind tables, the table and the robot service; OnStop and the destructor take them
 * down again. The two bind tables are the shared state: OnBind enters a socket, OnRead finds the
 * sender through it, sends look up a user's socket in it, and OnShut clears it. Sends to one user
 * end in SendDataToClient, which chooses between the robot manager and the transport, while
 * table-wide sends walk the chairs.
 */
#include "Server/CGameServiceFrame.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Base/Clock.h"
#include "Network/RoomPacket.h"

// WireScoreOf copies one record over the other byte for byte, so both must have the same size. The
// check does not see field order: a field moved or retyped in one record has to be changed in the
// other too.
static_assert(sizeof(tagUserScoreWire) == sizeof(tagUserScore));

namespace {

// Masks out the bind index and, as an index of its own, means "no single connection". No bind
// entry can have it, since indexes stay below MAX_BIND_INDEX (256).
constexpr uint16_t kLowWord = 0xFFFF;
// Asks SendTableUserItem for a two-way exchange of records. Its low word equals kLowWord, so it
// never selects a bind entry either.
constexpr uint32_t kSocketToOthers = 0xFFFFFFFF;

// Drops the round number in the high half: 0x00030001 is round 3 of bind index 1 and gives 1.
uint16_t BindIndexOf(const uint32_t dwSocketID) {
    return static_cast<uint16_t>(dwSocketID & kLowWord);
}

// The score record as it goes out: the held-back excess folded into the score.
tagUserScoreWire WireScoreOf(IServerUserItem* const pIServerUserItem) {
    // Only the copy is changed. With a score of 1000 and an excess of 200 the client is told 1200,
    // while the user's own record keeps both numbers apart.
    const tagServerUserData* const pUserData = pIServerUserItem->GetUserData();
    tagUserScoreWire score{};
    std::memcpy(&score, &pUserData->UserScoreInfo, sizeof(score));
    score.lScore += pUserData->lExcessScore;
    return score;
}

}  // namespace

CGameServiceFrame::CGameServiceFrame() = default;

// The game is dismissed first, while the robots, the bind tables and the user manager still exist,
// because ending a hand may still send to users. The two manager members are destroyed only after
// this body has run.
CGameServiceFrame::~CGameServiceFrame() {
    if (m_pTableFrame != nullptr) m_pTableFrame->DismissGame(nullptr);
    m_AndroidUserManager.StopService();
    DestroyTable();
    FreeBindTables();
    CTableFrame::ResetConfig();
}

void* CGameServiceFrame::QueryInterface(const _GUID& guid, const uint32_t dwQueryVer) {
    if (guid == IID_IGameServiceFrame) return static_cast<IGameServiceFrame*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    // The user manager is a member and not a base class, so the query is passed on to it and the
    // caller gets the manager's own interface pointer.
    if (guid == IID_IServerUserManager) return m_ServerUserManager.QueryInterface(guid, dwQueryVer);
    return nullptr;
}

// Only the pointers are kept, so the three objects must live as long as the frame uses them.
// OnStart refuses to run while one of them is null.
void CGameServiceFrame::SetServiceParameter(tagGameServiceAttrib* const pGameServiceAttrib,
                                            tagGameServiceOption* const pGameServiceOption,
                                            IGameServiceManager* const pIGameServiceManager) {
    m_pGameServiceAttrib = pGameServiceAttrib;
    m_pGameServiceOption = pGameServiceOption;
    m_pIGameServiceManager = pIGameServiceManager;
}

// ---- Start and stop ----

void CGameServiceFrame::FreeBindTables() {
    // Deleting a null pointer does nothing, so this also serves a start that got only one of the
    // two tables, and a repeated call. The count goes to 0 with the tables so that no index passes
    // the range check afterwards.
    delete[] m_pNormalParameter;
    delete[] m_pAndroidParameter;
    m_pNormalParameter = nullptr;
    m_pAndroidParameter = nullptr;
    m_wNormalBindCount = 0;
}

void CGameServiceFrame::DestroyTable() {
    if (m_pTableFrame != nullptr) {
        CTableFrame* const pTable = m_pTableFrame;
        // The member is cleared before the release, so a call that comes back into the frame while
        // the table is going away finds no table instead of a dying one.
        m_pTableFrame = nullptr;
        pTable->Release();
    }
}

// Builds the room in dependency order: bind tables, options, table, robots. It returns false if a
// step fails; failures up to and including the table's set-up also free what was built so far.
bool CGameServiceFrame::OnStart(IUnknownEx* const pIUnknownEx) {
    m_pISingleManager = QueryInterfaceAs<ISingleManager>(pIUnknownEx);
    if (m_pISingleManager == nullptr || m_pGameServiceAttrib == nullptr ||
        m_pGameServiceOption == nullptr || m_pIGameServiceManager == nullptr)
        return false;
    srand48(static_cast<long>(base::Clock::UnixTime()));

    // A second start begins from nothing.
    m_AndroidUserManager.StopService();
    m_ServerUserManager.ResetUserManager();
    DestroyTable();
    FreeBindTables();

    // The player's slot always exists; more than the bind-index range cannot be reached.
    uint16_t wNormalCount = m_pGameServiceOption->wMaxConnect;
    if (wNormalCount == 0) wNormalCount = 1;
    // The upper limit is 256 - 2 = 254 normal slots, so a wMaxConnect of 1000 gives 254 and one of
    // 0 gives 1.
    if (wNormalCount > MAX_BIND_INDEX - ANDROID_BIND_COUNT)
        wNormalCount = MAX_BIND_INDEX - ANDROID_BIND_COUNT;
    // The trailing parentheses zero the entries, so each starts without a user; lookups and logon
    // rely on that null. The nothrow form reports a failed allocation as null, which is tested
    // below.
    m_pNormalParameter = new (std::nothrow) tagBindParameter[wNormalCount]();
    m_pAndroidParameter = new (std::nothrow) tagBindParameter[ANDROID_BIND_COUNT]();
    if (m_pNormalParameter == nullptr || m_pAndroidParameter == nullptr) {
        FreeBindTables();
        return false;
    }
    // Set only once both tables exist, so a non-zero count means that the normal table is there.
    m_wNormalBindCount = wNormalCount;

    // The option record is handed over for adjustment before the table and the users get to see
    // it.
    if (!m_pIGameServiceManager->RectifyServiceOption(m_pGameServiceOption)) {
        FreeBindTables();
        return false;
    }

    // These are class-wide pointers, shared by all users and robot managers in the process. They
    // are set before the table and the robots are created, so that both find them in place.
    CServerUserItem::m_pGameServiceAttrib = m_pGameServiceAttrib;
    CServerUserItem::m_pGameServiceOption = m_pGameServiceOption;
    CAndroidUserManager::m_pGameServiceAttrib = m_pGameServiceAttrib;
    CAndroidUserManager::m_pGameServiceOption = m_pGameServiceOption;
    CTableFrame::ResetConfig();

    m_pTableFrame = new (std::nothrow) CTableFrame();
    const tagTableFrameParameter Parameter{static_cast<IUnknownEx*>(this), m_pIGameServiceManager,
                                           m_pGameServiceAttrib, m_pGameServiceOption};
    if (m_pTableFrame == nullptr || !m_pTableFrame->InitTableFrame(m_wTableNumber, Parameter)) {
        // A room without a working table cannot seat anybody.
        DestroyTable();
        FreeBindTables();
        CTableFrame::ResetConfig();
        return false;
    }
    // A recorder given before the start could not reach a table then, so it is handed on here.
    m_pTableFrame->SetHandRecorder(m_pHandRecorder);

    // Robots come last because they work through the user manager, this frame and its table, which
    // must be ready by then.
    m_AndroidUserManager.InitAndroidUserManager(m_pISingleManager, m_pIGameServiceManager,
                                                &m_ServerUserManager, this);
    if (!m_AndroidUserManager.StartService()) return false;
    m_AndroidUserManager.SetAndroidStock(nullptr, ANDROID_STOCK);
    return true;
}

// Timers are stopped first, so that no tick reaches the table while it is being taken apart. Users
// are deleted before the robots, the table and the bind tables go, since deleting a user still
// sends a status through them.
bool CGameServiceFrame::OnStop(IUnknownEx*) {
    if (m_pISingleManager != nullptr) m_pISingleManager->KillAllTimer();
    if (m_pTableFrame != nullptr &&
        (m_ServerUserManager.GetOnLineCount() > 0 || m_ServerUserManager.GetOffLineCount() > 0)) {
        m_pTableFrame->DismissGame(nullptr);
        // Index 0 is asked for again each time, because a successful deletion moves the next user
        // to the front. The break on failure matters: without it the same user would come up
        // forever.
        while (IServerUserItem* const pUser = m_ServerUserManager.EnumOnLineUser(0)) {
            if (!DeleteUserItem(pUser)) break;
        }
        while (IServerUserItem* const pUser = m_ServerUserManager.EnumOffLineUser(0)) {
            if (!DeleteUserItem(pUser)) break;
        }
    }
    m_AndroidUserManager.StopService();
    m_ServerUserManager.ResetUserManager();
    DestroyTable();
    FreeBindTables();
    return true;
}

// ---- Binds ----

bool CGameServiceFrame::IsAndroidSocket(const uint32_t dwSocketID) {
    return m_AndroidUserManager.IsAndroidSocket(dwSocketID);
}

// Looks up by index alone, with the normal table first. With one normal slot, index 0 is the
// player and 1 and 2 are the robot entries; with five slots, 1 and 2 select normal entries. Where
// the socket id is known, GetSocketBind tells the two apart.
tagBindParameter* CGameServiceFrame::GetBindParameter(const uint16_t wBindIndex) {
    if (m_pNormalParameter != nullptr && wBindIndex < m_wNormalBindCount)
        return &m_pNormalParameter[wBindIndex];
    // Only indexes that have an entry select one.
    if (m_pAndroidParameter != nullptr && wBindIndex >= 1 && wBindIndex <= ANDROID_BIND_COUNT)
        return &m_pAndroidParameter[wBindIndex - 1];
    return nullptr;
}

// Here the socket decides the table, and there is no falling back to the other one. Robot indexes
// start at 1, so index 1 is entry 0 and index 2 is entry 1.
tagBindParameter* CGameServiceFrame::GetSocketBind(const uint32_t dwSocketID) {
    const uint16_t wBindIndex = BindIndexOf(dwSocketID);
    if (IsAndroidSocket(dwSocketID)) {
        if (m_pAndroidParameter == nullptr || wBindIndex < 1 || wBindIndex > ANDROID_BIND_COUNT)
            return nullptr;
        return &m_pAndroidParameter[wBindIndex - 1];
    }
    if (m_pNormalParameter == nullptr || wBindIndex >= m_wNormalBindCount) return nullptr;
    return &m_pNormalParameter[wBindIndex];
}

tagBindParameter* CGameServiceFrame::FindUserBind(IServerUserItem* const pIServerUserItem) {
    // A free entry holds a null user, so without this test a null argument would match the first
    // free entry and yield a stranger's socket.
    if (pIServerUserItem == nullptr) return nullptr;
    for (uint16_t i = 0; m_pNormalParameter != nullptr && i < m_wNormalBindCount; ++i) {
        if (m_pNormalParameter[i].pIServerUserItem == pIServerUserItem)
            return &m_pNormalParameter[i];
    }
    for (uint16_t i = 0; m_pAndroidParameter != nullptr && i < ANDROID_BIND_COUNT; ++i) {
        if (m_pAndroidParameter[i].pIServerUserItem == pIServerUserItem)
            return &m_pAndroidParameter[i];
    }
    return nullptr;
}

IServerUserItem* CGameServiceFrame::GetServerUserItem(const uint16_t wBindIndex) {
    tagBindParameter* const pBind = GetBindParameter(wBindIndex);
    return pBind != nullptr ? pBind->pIServerUserItem : nullptr;
}

IServerUserItem* CGameServiceFrame::GetSocketUser(const uint32_t dwSocketID) {
    tagBindParameter* const pBind = GetSocketBind(dwSocketID);
    // The index alone is not enough, because a bind index is used again. The whole id has to
    // match, so a message from an earlier round finds no user.
    if (pBind == nullptr || pBind->dwSocketID != dwSocketID) return nullptr;
    return pBind->pIServerUserItem;
}

// Leaves dwSocketID untouched when it returns false. That also covers a null user and one whose
// entry was cleared when he went offline.
bool CGameServiceFrame::GetUserSocket(IServerUserItem* const pIServerUserItem,
                                      uint32_t& dwSocketID) {
    tagBindParameter* const pBind = FindUserBind(pIServerUserItem);
    if (pBind == nullptr) return false;
    dwSocketID = pBind->dwSocketID;
    return true;
}

bool CGameServiceFrame::OnBind(const uint32_t dwClientIP, const uint32_t dwSocketID) {
    tagBindParameter* const pBind = GetSocketBind(dwSocketID);
    if (pBind == nullptr) return false;
    // The full id is stored, round number included, since GetSocketUser and OnShut compare all 32
    // bits.
    pBind->dwSocketID = dwSocketID;
    pBind->dwClientIP = dwClientIP;
    return true;
}

// Ends a connection. A user without a seat is deleted; a seated one is either kept as offline or
// stood up and deleted. In each case the entry is emptied at the end, so the index can be bound
// again.
bool CGameServiceFrame::OnShut(const uint32_t, const uint32_t, const uint32_t dwSocketID) {
    tagBindParameter* const pBind = GetSocketBind(dwSocketID);
    if (pBind == nullptr) return false;
    // A socket of an earlier round no longer owns the entry.
    if (pBind->dwSocketID != dwSocketID) return false;
    CAndroidUserManager::CallGuard guard(m_AndroidUserManager);

    IServerUserItem* const pUser = pBind->pIServerUserItem;
    if (pUser != nullptr) {
        if (pUser->GetTableID() == INVALID_TABLE || m_pTableFrame == nullptr) {
            DeleteUserItem(pUser);
        } else {
            const uint16_t wChairID = pUser->GetChairID();
            // The order of the conditions counts: the user is registered as offline only if he is
            // playing and the table has agreed. If any of the three fails, he leaves the table for
            // good in the other branch.
            if (m_pTableFrame->IsUserPlaying(pUser) && m_pTableFrame->OnUserReqOffLine(wChairID) &&
                m_ServerUserManager.RegOffLineUserItem(pUser)) {
                m_pTableFrame->OnUserOffLine(wChairID);
            } else {
                // The stand-up comes before the deletion, because the table still needs a live
                // user item to clear the chair.
                m_pTableFrame->PerformStandUpAction(pUser, true);
                DeleteUserItem(pUser);
            }
        }
    }
    *pBind = tagBindParameter{};
    return true;
}

// Tells the client or the table, unties the user from his connection, then removes him from the
// user manager. A null or inactive user is refused, so a second deletion returns false.
bool CGameServiceFrame::DeleteUserItem(IServerUserItem* const pIServerUserItem) {
    if (pIServerUserItem == nullptr || !pIServerUserItem->IsActive()) return false;
    const CMD_GR_UserStatus status{pIServerUserItem->GetUserID(), INVALID_TABLE, INVALID_CHAIR,
                                   USER_NONE};
    // Must precede the loop below, because the send finds the user's socket through his bind
    // entry. A seated user's whole table is told; without a table only he is.
    SendUserDataBatch(pIServerUserItem, MAIN_USER, SUB_GR_USER_STATUS, &status, sizeof(status));
    // Repeats until no entry names the user, so no entry keeps a pointer to an item that is about
    // to be deleted.
    while (tagBindParameter* const pBind = FindUserBind(pIServerUserItem))
        pBind->pIServerUserItem = nullptr;
    return m_ServerUserManager.DeleteUserItem(pIServerUserItem);
}

// ---- Timers ----

bool CGameServiceFrame::SetTableTimer(const uint16_t wTableID, const uint32_t dwTimerID,
                                      const uint32_t dwElapse, const uint32_t dwRepeat,
                                      const uint32_t dwBindParameter) {
    if (m_pTableFrame == nullptr || wTableID != m_wTableNumber || m_pISingleManager == nullptr)
        return false;
    // Each table owns 300 ids. Timer 300 of table 0 would become 200 + 300 = 500, which is timer 0
    // of table 1.
    if (dwTimerID >= IDI_TABLE_RANGE) return false;
    // Timer 5 of table 1 becomes 200 + 1 * 300 + 5 = 505. KillTableTimer must use the same sum,
    // and OnTimer reverses it.
    return m_pISingleManager->SetTimer(IDI_TABLE_START + wTableID * IDI_TABLE_RANGE + dwTimerID,
                                       dwElapse, dwRepeat, dwBindParameter);
}

bool CGameServiceFrame::KillTableTimer(const uint16_t wTableID, const uint32_t dwTimerID) {
    if (m_pTableFrame == nullptr || wTableID != m_wTableNumber || m_pISingleManager == nullptr)
        return false;
    if (dwTimerID >= IDI_TABLE_RANGE) return false;
    return m_pISingleManager->KillTimer(IDI_TABLE_START + wTableID * IDI_TABLE_RANGE + dwTimerID);
}

bool CGameServiceFrame::OnTimer(const uint32_t dwTimerID, const uint32_t dwBindParameter,
                                const float fInterval) {
    CAndroidUserManager::CallGuard guard(m_AndroidUserManager);
    if (dwTimerID >= IDI_ANDROID_START && dwTimerID <= IDI_ANDROID_END) {
        m_AndroidUserManager.OnEventTimerPulse(dwTimerID, dwBindParameter, fInterval);
        // False although the pulse was passed on: only a table timer's result is reported back.
        return false;
    }
    // The subtraction below is unsigned, so a smaller id would wrap to a huge number instead of
    // going negative.
    if (dwTimerID < IDI_TABLE_START) return false;
    // Id 505 gives 305 / 300 = 1 as the table and 305 % 300 = 5 as the table's own timer.
    const uint32_t dwTableID = (dwTimerID - IDI_TABLE_START) / IDI_TABLE_RANGE;
    const uint32_t dwTableTimer = (dwTimerID - IDI_TABLE_START) % IDI_TABLE_RANGE;
    if (dwTableID != m_wTableNumber || m_pTableFrame == nullptr) return false;
    return m_pTableFrame->OnEventTimer(dwTableTimer, dwBindParameter);
}

// ---- Sending ----

bool CGameServiceFrame::SendDataToClient(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                                         const uint16_t wSubCmdID, const void* const pData,
                                         const uint16_t wDataSize) {
    // A robot's socket is served inside the process by the robot manager, so it must not reach the
    // transport.
    if (IsAndroidSocket(dwSocketID))
        return m_AndroidUserManager.SendDataToClient(dwSocketID, wMainCmdID, wSubCmdID, pData,
                                                     wDataSize);
    if (m_pISingleManager == nullptr) return false;
    return m_pISingleManager->SendData(dwSocketID, wMainCmdID, wSubCmdID, pData, wDataSize);
}

bool CGameServiceFrame::SendData(IServerUserItem* const pIServerUserItem, const uint16_t wMainCmdID,
                                 const uint16_t wSubCmdID) {
    return SendData(pIServerUserItem, wMainCmdID, wSubCmdID, nullptr, 0);
}

bool CGameServiceFrame::SendData(IServerUserItem* const pIServerUserItem, const uint16_t wMainCmdID,
                                 const uint16_t wSubCmdID, const void* const pData,
                                 const uint16_t wDataSize) {
    if (pIServerUserItem == nullptr || !pIServerUserItem->IsActive()) return false;
    // A user without a bind index counts as served: nothing is sent and the result is true. A user
    // who has an index but no bind entry gives false below.
    if (pIServerUserItem->GetUserIndex() == INVALID_BIND_INDEX) return true;
    uint32_t dwSocketID = 0;
    if (!GetUserSocket(pIServerUserItem, dwSocketID)) return false;
    return SendDataToClient(dwSocketID, wMainCmdID, wSubCmdID, pData, wDataSize);
}

bool CGameServiceFrame::SendUserDataBatch(IServerUserItem* const pIServerUserItem,
                                          const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                                          const void* const pData, const uint16_t wDataSize) {
    // No user means everybody: the transport's clients first, then the robots. The result is true
    // whatever became of the single sends.
    if (pIServerUserItem == nullptr) {
        if (m_pISingleManager != nullptr)
            m_pISingleManager->SendDataBatch(wMainCmdID, wSubCmdID, pData, wDataSize);
        m_AndroidUserManager.SendDataToClient(wMainCmdID, wSubCmdID, pData, wDataSize);
        return true;
    }
    const uint16_t wTableID = pIServerUserItem->GetTableID();
    // An unseated user has no audience but himself; for a seated one the data goes to the whole
    // table, himself included.
    if (wTableID == INVALID_TABLE)
        return SendData(pIServerUserItem, wMainCmdID, wSubCmdID, pData, wDataSize);
    return SendTableDataBatch(wTableID, wMainCmdID, wSubCmdID, pData, wDataSize);
}

bool CGameServiceFrame::SendTableDataBatch(const uint16_t wTableID, const uint16_t wMainCmdID,
                                           const uint16_t wSubCmdID, const void* const pData,
                                           const uint16_t wDataSize) {
    if (m_pTableFrame == nullptr || wTableID != m_wTableNumber) return false;
    // The chairs are read afresh each time: a delivery may seat or unseat somebody.
    for (uint16_t i = 0; i < m_pTableFrame->GetChairCount(); ++i) {
        IServerUserItem* const pUser = m_pTableFrame->GetServerUserItem(i);
        if (pUser != nullptr) SendData(pUser, wMainCmdID, wSubCmdID, pData, wDataSize);
    }
    // True means that the table was found, not that each chair was reached.
    return true;
}

// Sends one user's record to a single socket or, when the low word is 0xFFFF, to the others at his
// table. The record is built once and the same bytes go to each receiver.
bool CGameServiceFrame::SendUserItem(IServerUserItem* const pIServerUserItem,
                                     const uint32_t dwSocketID) {
    if (pIServerUserItem == nullptr) return false;
    const tagServerUserData* const pUserData = pIServerUserItem->GetUserData();
    tagUserInfoHead head{};
    head.wFaceID = pUserData->wFaceID;
    head.dwUserID = pUserData->dwUserID;
    head.dwVipExpiry = pUserData->dwMemberOverDate;
    head.dwExtraValue = pUserData->dwExtraValue;
    head.cbGender = pUserData->cbGender;
    head.cbVipLevel = pUserData->cbMemberOrder;
    head.wTableID = pUserData->wTableID;
    head.wChairID = pUserData->wChairID;
    head.cbUserStatus = pUserData->cbUserStatus;
    head.UserScoreInfo = WireScoreOf(pIServerUserItem);

    uint8_t cbBuffer[SEND_BUFFER_SIZE];
    const uint16_t wSize =
        room::BuildUserRecord(cbBuffer, sizeof(cbBuffer), head, pIServerUserItem->GetAccounts());
    // A size of 0 means that no record could be built, so nothing is sent.
    if (wSize == 0) return false;
    if (BindIndexOf(dwSocketID) != kLowWord)
        return SendDataToClient(dwSocketID, MAIN_USER, SUB_GR_USER_COME, cbBuffer, wSize);

    // With one seated user or none there is nobody else to tell, which counts as success.
    if (m_pTableFrame == nullptr || pUserData->wTableID != m_pTableFrame->GetTableID() ||
        m_pTableFrame->GetSitUserCount() <= 1)
        return true;
    for (uint16_t i = 0; i < m_pTableFrame->GetChairCount(); ++i) {
        IServerUserItem* const pOther = m_pTableFrame->GetServerUserItem(i);
        if (pOther != nullptr && pOther != pIServerUserItem)
            SendData(pOther, MAIN_USER, SUB_GR_USER_COME, cbBuffer, wSize);
    }
    return true;
}

// Sends the records of the others at the user's table to the given socket. With kSocketToOthers it
// first shows the user to them, then shows them to him.
bool CGameServiceFrame::SendTableUserItem(IServerUserItem* const pIServerUserItem,
                                          uint32_t dwSocketID) {
    if (pIServerUserItem == nullptr || m_pTableFrame == nullptr ||
        pIServerUserItem->GetTableID() != m_pTableFrame->GetTableID())
        return false;
    if (dwSocketID == kSocketToOthers) {
        SendUserItem(pIServerUserItem, kLowWord);
        // The marker is replaced by the user's real socket for the loop below. Without a
        // connection the first half was all there was to do, hence true.
        if (!GetUserSocket(pIServerUserItem, dwSocketID)) return true;
    }
    for (uint16_t i = 0; i < m_pTableFrame->GetChairCount(); ++i) {
        IServerUserItem* const pOther = m_pTableFrame->GetServerUserItem(i);
        if (pOther != nullptr && pOther != pIServerUserItem) SendUserItem(pOther, dwSocketID);
    }
    return true;
}

bool CGameServiceFrame::SendUserStatus(IServerUserItem* const pIServerUserItem) {
    if (pIServerUserItem == nullptr || !pIServerUserItem->IsActive()) return false;
    const CMD_GR_UserStatus status{pIServerUserItem->GetUserID(), pIServerUserItem->GetTableID(),
                                   pIServerUserItem->GetChairID(),
                                   pIServerUserItem->GetUserStatus()};
    return SendUserDataBatch(pIServerUserItem, MAIN_USER, SUB_GR_USER_STATUS, &status,
                             sizeof(status));
}

// Goes to the whole table if the user is seated. The score sent includes the excess, as
// WireScoreOf adds it.
bool CGameServiceFrame::SendUserScore(IServerUserItem* const pIServerUserItem) {
    if (pIServerUserItem == nullptr || !pIServerUserItem->IsActive()) return false;
    const CMD_GR_UserScore score{0, pIServerUserItem->GetUserID(), WireScoreOf(pIServerUserItem)};
    return SendUserDataBatch(pIServerUserItem, MAIN_USER, SUB_GR_USER_SCORE, &score, sizeof(score));
}

bool CGameServiceFrame::SendTableStatus(const uint16_t wTableID) {
    if (m_pTableFrame == nullptr || wTableID != m_wTableNumber) return false;
    const CMD_GR_TableStatus status{wTableID, static_cast<uint8_t>(m_pTableFrame->IsTableLocked()),
                                    static_cast<uint8_t>(m_pTableFrame->IsGameStarted())};
    return SendTableDataBatch(wTableID, MAIN_TABLE_STATUS, SUB_GR_TABLE_STATUS, &status,
                              sizeof(status));
}

// A low word of 0xFFFF sends the message to the whole room, robots included. Only the wSize bytes
// that BuildMessage reports are sent, not the full structure.
bool CGameServiceFrame::SendRoomMessage(const uint32_t dwSocketID, const char* const pszMessage,
                                        const uint16_t wMessageType) {
    CMD_GR_Message message{};
    const uint16_t wSize = room::BuildMessage(message, wMessageType, pszMessage);
    if (BindIndexOf(dwSocketID) == kLowWord)
        return SendUserDataBatch(nullptr, MAIN_SYSTEM, SUB_GR_MESSAGE, &message, wSize);
    return SendDataToClient(dwSocketID, MAIN_SYSTEM, SUB_GR_MESSAGE, &message, wSize);
}

bool CGameServiceFrame::SendRoomMessage(IServerUserItem* const pIServerUserItem,
                                        const char* const pszMessage, const uint16_t wMessageType) {
    uint32_t dwSocketID = 0;
    if (!GetUserSocket(pIServerUserItem, dwSocketID)) return false;
    return SendRoomMessage(dwSocketID, pszMessage, wMessageType);
}

// Works like SendRoomMessage but under the frame's main command, so the client gets it as a table
// message. The user overload therefore insists on a seat.
bool CGameServiceFrame::SendGameMessage(const uint32_t dwSocketID, const char* const pszMessage,
                                        const uint16_t wMessageType) {
    CMD_GR_Message message{};
    const uint16_t wSize = room::BuildMessage(message, wMessageType, pszMessage);
    if (BindIndexOf(dwSocketID) == kLowWord)
        return SendUserDataBatch(nullptr, MAIN_FRAME, SUB_GF_MESSAGE, &message, wSize);
    return SendDataToClient(dwSocketID, MAIN_FRAME, SUB_GF_MESSAGE, &message, wSize);
}

bool CGameServiceFrame::SendGameMessage(IServerUserItem* const pIServerUserItem,
                                        const char* const pszMessage, const uint16_t wMessageType) {
    if (pIServerUserItem == nullptr || pIServerUserItem->GetTableID() == INVALID_TABLE ||
        pIServerUserItem->GetChairID() == INVALID_CHAIR)
        return false;
    uint32_t dwSocketID = 0;
    if (!GetUserSocket(pIServerUserItem, dwSocketID)) return false;
    return SendGameMessage(dwSocketID, pszMessage, wMessageType);
}

bool CGameServiceFrame::SendProMessage(IServerUserItem* const pIServerUserItem,
                                       const char* const pszMessage, const uint16_t wMessageType) {
    return SendGameMessage(pIServerUserItem, pszMessage, wMessageType);
}

bool CGameServiceFrame::SendSitFailedPacket(IServerUserItem* const pIServerUserItem,
                                            const char* const pszDescribe) {
    CMD_GR_SitFailed failed{};
    const uint16_t wSize = room::BuildSitFailed(failed, pszDescribe);
    return SendData(pIServerUserItem, MAIN_USER, SUB_GR_SIT_FAILED, &failed, wSize);
}

bool CGameServiceFrame::SendUsePropResult(IServerUserItem* const pIServerUserItem,
                                          const uint32_t dwPropID, const uint32_t dwCount,
                                          const uint8_t cbResult) {
    // A dropped user gets no answer, and the caller sees false.
    if (pIServerUserItem == nullptr || pIServerUserItem->GetUserStatus() == USER_DROPPED)
        return false;
    const CMD_GF_UsePropResult result{cbResult, dwPropID, dwCount};
    return SendData(pIServerUserItem, MAIN_PRESENT, SUB_GF_USE_PROP_RESULT, &result,
                    sizeof(result));
}

// Sends the logon sequence to one socket: success, room data, the user's own record, the others at
// his table, the card tool count and the finishing mark. The order matters to a client that takes
// the last message as the end. Results of the single sends are not looked at.
bool CGameServiceFrame::SendGameServerInfo(IServerUserItem* const pIServerUserItem,
                                           const uint32_t dwSocketID) {
    if (pIServerUserItem == nullptr || m_pGameServiceAttrib == nullptr ||
        m_pGameServiceOption == nullptr)
        return false;
    const CMD_GR_LogonSuccess success{pIServerUserItem->GetUserID()};
    SendDataToClient(dwSocketID, MAIN_LOGON, SUB_GR_LOGON_SUCCESS, &success, sizeof(success));

    const CMD_GR_ServerInfo info{
        m_pGameServiceAttrib->wKindID,      static_cast<uint16_t>(m_pTableFrame != nullptr ? 1 : 0),
        m_pGameServiceAttrib->wChairCount,  m_pGameServiceOption->dwRoomFlags,
        m_pGameServiceOption->wServiceType, 0};
    SendDataToClient(dwSocketID, MAIN_SERVER_INFO, SUB_GR_SERVER_INFO, &info, sizeof(info));
    SendDataToClient(dwSocketID, MAIN_SERVER_INFO, SUB_GR_CONFIG_FINISH, nullptr, 0);

    SendUserItem(pIServerUserItem, dwSocketID);
    // A user who logs on while already holding a seat also needs the others at his table; without
    // a seat there is nobody to list.
    if (m_pTableFrame != nullptr && pIServerUserItem->GetTableID() == m_pTableFrame->GetTableID()) {
        for (uint16_t i = 0; i < m_pTableFrame->GetChairCount(); ++i) {
            IServerUserItem* const pOther = m_pTableFrame->GetServerUserItem(i);
            if (pOther != nullptr && pOther != pIServerUserItem) SendUserItem(pOther, dwSocketID);
        }
    }

    const CMD_GR_UpdateCardsTool tool{m_ServerUserManager.GetCardsToolCount(pIServerUserItem)};
    SendDataToClient(dwSocketID, MAIN_USER, SUB_GR_UPDATE_CARDS_TOOL, &tool, sizeof(tool));
    SendDataToClient(dwSocketID, MAIN_LOGON, SUB_GR_LOGON_FINISH, nullptr, 0);
    return true;
}

// ---- Reading ----

bool CGameServiceFrame::OnRead(const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                               const void* const pData, const uint16_t wDataSize,
                               const uint32_t dwSocketID) {
    // A missing body is accepted only with size 0, so handlers may read wDataSize bytes whenever
    // the size is not 0.
    if (pData == nullptr && wDataSize != 0) return false;
    // Lives until the function returns, so it spans the handler and everything the handler sets
    // off.
    CAndroidUserManager::CallGuard guard(m_AndroidUserManager);
    switch (wMainCmdID) {
        case MAIN_LOGON:
            return OnSocketMainLogon(wSubCmdID, pData, wDataSize, dwSocketID);
        case MAIN_USER:
            return OnSocketMainUser(wSubCmdID, pData, wDataSize, dwSocketID);
        case MAIN_GAME:
        case MAIN_FRAME:
            return OnSocketMainTable(wMainCmdID, wSubCmdID, pData, wDataSize, dwSocketID);
        case MAIN_PRESENT:
            return OnSocketMainPresent(wSubCmdID, pData, wDataSize, dwSocketID);
        default:
            return false;
    }
}

// Passes game and frame messages to the table, together with the user bound to the socket. A
// socket without a user gives false, as there is no one to act for.
bool CGameServiceFrame::OnSocketMainTable(const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                                          const void* const pData, const uint16_t wDataSize,
                                          const uint32_t dwSocketID) {
    IServerUserItem* const pUser = GetSocketUser(dwSocketID);
    if (pUser == nullptr) return false;
    // A message from a user without a seat is dropped with true, not refused. The next line treats
    // a seat at a table other than this frame's in the same way.
    if (pUser->GetTableID() == INVALID_TABLE || pUser->GetChairID() == INVALID_CHAIR) return true;
    if (m_pTableFrame == nullptr || pUser->GetTableID() != m_pTableFrame->GetTableID()) return true;
    if (wMainCmdID == MAIN_GAME)
        return m_pTableFrame->OnEventSocketGame(wSubCmdID, pData, wDataSize, pUser);
    return m_pTableFrame->OnEventSocketFrame(wSubCmdID, pData, wDataSize, pUser);
}
