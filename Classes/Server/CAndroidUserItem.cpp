/*
 * Gives a robot the client side of a room session: service messages enter through OnSocketRead,
 * update the cached seat and status or pass on to the seat agent, and the agent's answers leave
 * through SendToServer. Logon finish binds the server's user item, without which the game, ready
 * and leave sends refuse. Gaining a table announces the game client; losing it stops the timers
 * and resets the agent. Timer items move between a robot's active list and one pool shared by all
 * robots, and RepositUserItem blanks the robot for its next use.
 */
#include "Server/CAndroidUserItem.h"

#include <cfloat>
#include <cstring>
#include <new>

#include "Network/RoomRecords.h"

namespace {

// Free timer items of every robot; frees them when the process ends.
struct TimerItemStorage {
    // An item is either here or in one robot's active list, not both, so the destructor deletes it
    // once.
    CSHArray<tagAndroidTimerItem*> items;
    ~TimerItemStorage() {
        for (int i = 0; i < items.GetCount(); ++i) delete items[i];
        items.RemoveAll();
    }
};

// The local static is built on first use, so the pool exists whichever caller asks first.
TimerItemStorage& Storage() {
    static TimerItemStorage storage;
    return storage;
}

}  // namespace

uint32_t CAndroidUserItem::m_dwCellTime = 1000;

int CAndroidUserItem::GetFreeTimerItemCount() {
    return Storage().items.GetCount();
}

CAndroidUserItem::CAndroidUserItem() = default;

// The active list holds plain pointers, so its items must go back to the pool before the list
// itself is destroyed.
CAndroidUserItem::~CAndroidUserItem() {
    KillAllTimers();
    SafeRelease(m_pIAndroidUserItemSink);
}

// There is no reference count: the robot is gone after this call, whoever else still holds a
// pointer.
void CAndroidUserItem::Release() {
    delete this;
}

void* CAndroidUserItem::QueryInterface(const _GUID& guid, const uint32_t) {
    if (guid == IID_IAndroidUserItem) return static_cast<IAndroidUserItem*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

// Asks the server's user item rather than the cached m_wTableID, which changes only when a logon
// or status message is read.
uint16_t CAndroidUserItem::GetTableID() {
    return m_pIServerUserItem != nullptr ? m_pIServerUserItem->GetTableID() : INVALID_TABLE;
}

uint16_t CAndroidUserItem::GetChairID() {
    return m_pIServerUserItem != nullptr ? m_pIServerUserItem->GetChairID() : INVALID_CHAIR;
}

// A robot waiting for deletion sends nothing more. The socket id carries the round, so round 3
// with index 5 sends as 0x00030005.
bool CAndroidUserItem::SendToServer(const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                                    const void* const pData, const uint16_t wDataSize) {
    if (m_pIAndroidNetwork == nullptr || m_bDeletePending) return false;
    return m_pIAndroidNetwork->SendDataToServer(GetSocketID(), wMainCmdID, wSubCmdID, pData,
                                                wDataSize);
}

bool CAndroidUserItem::SendSocketData(const uint16_t wSubCmdID) {
    return SendSocketData(wSubCmdID, nullptr, 0);
}

// The result tells whether sending is enabled, not whether the network took the record; while it
// is disabled the record is dropped.
bool CAndroidUserItem::SendSocketData(const uint16_t wSubCmdID, const void* const pData,
                                      const uint16_t wDataSize) {
    if (m_pIServerUserItem == nullptr) return false;
    if (m_bSendEnabled) SendToServer(MAIN_GAME, wSubCmdID, pData, wDataSize);
    return m_bSendEnabled;
}

// The status comes from the server's user item, not from m_cbUserStatus. True means the request
// was issued; the network's own result is not passed on.
bool CAndroidUserItem::SendUserReady(const void* const pData, const uint16_t wDataSize) {
    if (m_pIServerUserItem == nullptr || m_pIServerUserItem->GetUserStatus() != USER_SEATED)
        return false;
    SendToServer(MAIN_FRAME, SUB_GF_USER_READY, pData, wDataSize);
    return true;
}

bool CAndroidUserItem::SendLeaveRequest() {
    if (m_pIServerUserItem == nullptr || m_pIServerUserItem->GetUserStatus() != USER_SEATED)
        return false;
    SendToServer(MAIN_USER, SUB_GR_USER_STANDUP_REQ, nullptr, 0);
    return true;
}

// ---- Timers ----

bool CAndroidUserItem::SetGameTimer(const uint32_t dwTimerID, const uint32_t dwElapse) {
    // The elapse counts units of m_dwCellTime milliseconds and becomes seconds: 4 units of 500 ms
    // give 2.0. The product is formed in double, so it cannot wrap at 32 bits.
    const float fTimeLeave =
        static_cast<float>(static_cast<double>(dwElapse) * m_dwCellTime / 1000.0);
    for (int i = 0; i < m_TimerItemActive.GetCount(); ++i) {
        tagAndroidTimerItem* const pItem = m_TimerItemActive[i];
        // An id is active at most once: setting it again restarts its countdown. KillGameTimer
        // relies on this when it stops at the first match.
        if (pItem->dwTimerID == dwTimerID) {
            pItem->fTimeLeave = fTimeLeave;
            return true;
        }
    }
    CSHArray<tagAndroidTimerItem*>& free = Storage().items;
    tagAndroidTimerItem* pItem = nullptr;
    if (free.GetCount() > 0) {
        // The item must leave the pool before it goes active, or two timers would share one
        // countdown.
        pItem = free[free.GetCount() - 1];
        free.RemoveAt(free.GetCount() - 1);
    } else {
        pItem = new (std::nothrow) tagAndroidTimerItem();
        if (pItem == nullptr) return false;
    }
    pItem->dwTimerID = dwTimerID;
    pItem->fTimeLeave = fTimeLeave;
    m_TimerItemActive.Add(pItem);
    return true;
}

bool CAndroidUserItem::KillGameTimer(const uint32_t dwTimerID) {
    // Id 0 means every timer, and the answer is false even though they were stopped.
    if (dwTimerID == 0) {
        KillAllTimers();
        return false;
    }
    for (int i = m_TimerItemActive.GetCount() - 1; i >= 0; --i) {
        tagAndroidTimerItem* const pItem = m_TimerItemActive[i];
        if (pItem->dwTimerID != dwTimerID) continue;
        m_TimerItemActive.RemoveAt(i);
        Storage().items.Add(pItem);
        return true;
    }
    return false;
}

void CAndroidUserItem::KillAllTimers() {
    for (int i = 0; i < m_TimerItemActive.GetCount(); ++i) Storage().items.Add(m_TimerItemActive[i]);
    m_TimerItemActive.RemoveAll();
}

// The interval must be in seconds, like fTimeLeave. A first pass counts down and collects the
// fired ids, a second calls the agent, so its callbacks can change the active list without
// upsetting the loop.
void CAndroidUserItem::OnTimerPulse(const float fInterval) {
    // Timers that fire are gone before the agent hears of them, so it may set them again.
    uint32_t dwFired[64];
    int nFired = 0;
    CSHArray<uint32_t> overflow;
    for (int i = 0; i < m_TimerItemActive.GetCount();) {
        tagAndroidTimerItem* const pItem = m_TimerItemActive[i];
        pItem->fTimeLeave -= fInterval;
        // The epsilon absorbs rounding: a remainder that ends a hair above zero fires now instead
        // of one pulse later.
        if (pItem->fTimeLeave >= FLT_EPSILON) {
            ++i;
            continue;
        }
        if (nFired < 64) {
            dwFired[nFired++] = pItem->dwTimerID;
        } else {
            overflow.Add(pItem->dwTimerID);
        }
        // The index stays put after a removal, because the next item moves into place i.
        m_TimerItemActive.RemoveAt(i);
        Storage().items.Add(pItem);
    }
    if (m_pIAndroidUserItemSink == nullptr) return;
    // The flag is tested before each call: once a callback leaves the robot marked for deletion,
    // the remaining ids are dropped.
    for (int i = 0; i < nFired && !m_bDeletePending; ++i)
        m_pIAndroidUserItemSink->OnEventTimer(dwFired[i]);
    for (int i = 0; i < overflow.GetCount() && !m_bDeletePending; ++i)
        m_pIAndroidUserItemSink->OnEventTimer(overflow[i]);
}

// ---- Reading ----

bool CAndroidUserItem::OnSocketRead(const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                                    const void* const pData, const uint16_t wDataSize) {
    switch (wMainCmdID) {
        case MAIN_LOGON:
            if (wSubCmdID == SUB_GR_LOGON_FINISH) return OnSocketLogonFinish();
            return true;
        case MAIN_USER:
            if (wSubCmdID == SUB_GR_USER_STATUS) return OnSocketUserStatus(pData, wDataSize);
            return true;
        case MAIN_SERVER_INFO:
            if (wSubCmdID == SUB_GR_SERVER_INFO) return wDataSize == sizeof(CMD_GR_ServerInfo);
            return true;
        case MAIN_GAME:
            if (m_pIAndroidUserItemSink == nullptr) return true;
            return m_pIAndroidUserItemSink->OnEventGameMessage(wSubCmdID, pData, wDataSize);
        case MAIN_FRAME:
            if (wSubCmdID == SUB_GF_OPTION) {
                if (pData == nullptr || wDataSize != sizeof(CMD_GF_Option)) return false;
                // The scene record is handed on with this stored status, so the option record has
                // to be read before the scene.
                m_cbGameStatus = static_cast<const CMD_GF_Option*>(pData)->cbGameStatus;
                return true;
            }
            if (wSubCmdID == SUB_GF_SCENE) {
                if (m_pIAndroidUserItemSink == nullptr) return true;
                const bool bLookon = m_pIServerUserItem != nullptr &&
                                     m_pIServerUserItem->GetUserStatus() == USER_WATCHING;
                return m_pIAndroidUserItemSink->OnEventGameScene(m_cbGameStatus, bLookon, pData,
                                                                 wDataSize);
            }
            return true;
        default:
            return true;
    }
}

bool CAndroidUserItem::OnSocketLogonFinish() {
    m_cbGameStatus = 0;
    // The lookup needs m_dwUserID set beforehand; a user that is not online fails the logon.
    IServerUserItem* const pUser = m_pIServerUserManager != nullptr
                                       ? m_pIServerUserManager->SearchOnLineUser(m_dwUserID)
                                       : nullptr;
    if (pUser == nullptr) return false;
    m_pIServerUserItem = pUser;
    m_wTableID = pUser->GetTableID();
    m_wChairID = pUser->GetChairID();
    m_cbUserStatus = pUser->GetUserStatus();
    if (m_wTableID != INVALID_TABLE) StartGameClient();
    return true;
}

bool CAndroidUserItem::OnSocketUserStatus(const void* const pData, const uint16_t wDataSize) {
    if (pData == nullptr || wDataSize < sizeof(CMD_GR_UserStatus)) return false;
    CMD_GR_UserStatus status{};
    std::memcpy(&status, pData, sizeof(status));
    // Status records of other users are accepted and ignored.
    if (status.dwUserID != m_dwUserID) return true;
    m_wTableID = status.wTableID;
    m_wChairID = status.wChairID;
    m_cbUserStatus = status.cbUserStatus;
    // m_bStartClient turns the table id into a change of state. A move from table 2 straight to
    // table 5 updates the cached seat but neither closes nor starts the client.
    if (m_bStartClient && m_wTableID == INVALID_TABLE) {
        CloseGameClient();
    } else if (!m_bStartClient && m_wTableID != INVALID_TABLE) {
        StartGameClient();
    }
    return true;
}

void CAndroidUserItem::StartGameClient() {
    // Set before the send, so a status message that arrives while it is under way does not start
    // the client twice.
    m_bStartClient = true;
    const CMD_GF_Info info{0};
    SendToServer(MAIN_FRAME, SUB_GF_INFO, &info, sizeof(info));
}

void CAndroidUserItem::CloseGameClient() {
    KillAllTimers();
    m_bStartClient = false;
    m_cbGameStatus = 0;
    if (m_pIAndroidUserItemSink != nullptr) m_pIAndroidUserItemSink->RepositUserItemSink();
}

void CAndroidUserItem::RepositUserItem() {
    m_wTableID = INVALID_TABLE;
    m_wChairID = INVALID_CHAIR;
    m_cbUserStatus = USER_NONE;
    m_bStartClient = false;
    m_cbGameStatus = 0;
    m_dwUserID = 0;
    m_pIServerUserItem = nullptr;
    KillAllTimers();
    // A new round changes the socket id, so ids from the previous use no longer match. The index,
    // network, user manager and agent are kept.
    ++m_wRoundID;
    // Round 0 would make socket ids of robot index 0 look like the player's.
    if (m_wRoundID == 0) m_wRoundID = 1;
    m_bDeletePending = false;
    m_bSendEnabled = false;
    m_wReadDepth = 0;
    if (m_pIAndroidUserItemSink != nullptr) m_pIAndroidUserItemSink->RepositUserItemSink();
}
