/*
 * Keeps a pool of robots, signs them on to the game service as if each were a socket, and passes
 * messages both ways. InitAndroidUserManager has to come first, because creation needs the service
 * pointers. A robot is bound, sends a logon, and joins the active list, which the timer pulse
 * walks, when the success message comes back through SendDataToAndroid. Three lists share the same
 * pointers: one of all robots, one of active ones and one of free ones for reuse. A call depth
 * counter ties the methods together by holding back removals until no guarded call is running.
 */
#include "Server/CAndroidUserManager.h"

#include <new>

#include "Network/RoomPacket.h"

tagGameServiceAttrib* CAndroidUserManager::m_pGameServiceAttrib = nullptr;
tagGameServiceOption* CAndroidUserManager::m_pGameServiceOption = nullptr;

CAndroidUserManager::CallGuard::CallGuard(CAndroidUserManager& manager) : m_Manager(manager) {
    ++m_Manager.m_wCallDepth;
}

CAndroidUserManager::CallGuard::~CallGuard() {
    // The depth is already 0 when the sweep starts. DeleteNow opens guards of its own inside that
    // sweep, so this destructor can reach SweepDeleted again, where m_bSweeping turns the nested
    // call away.
    if (--m_Manager.m_wCallDepth == 0) m_Manager.SweepDeleted();
}

CAndroidUserManager::~CAndroidUserManager() {
    StopService();
}

void* CAndroidUserManager::QueryInterface(const _GUID& guid, const uint32_t) {
    if (guid == IID_IAndroidNetwork) return static_cast<IAndroidNetwork*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

void CAndroidUserManager::InitAndroidUserManager(ISingleManager* const pISingleManager,
                                                 IGameServiceManager* const pIGameServiceManager,
                                                 IServerUserManager* const pIServerUserManager,
                                                 IGameServiceFrame* const pIGameServiceFrame) {
    m_pISingleManager = pISingleManager;
    m_pIGameServiceManager = pIGameServiceManager;
    m_pIServerUserManager = pIServerUserManager;
    m_pIGameServiceFrame = pIGameServiceFrame;
}

bool CAndroidUserManager::StartService() {
    const uint32_t dwElapse =
        m_pIGameServiceManager != nullptr ? m_pIGameServiceManager->GetAndroidActionElapse() : 0;
    // The cell time is shared by all robots. A missing manager or a setting of 0 gives 1000.
    CAndroidUserItem::m_dwCellTime = dwElapse != 0 ? dwElapse : 1000;
    return true;
}

// The list of all robots owns the objects, while the active and free lists only borrow them and
// are emptied before the pointers die. A second call, such as the one from the destructor, finds
// empty lists and does nothing more.
bool CAndroidUserManager::StopService() {
    m_wAndroidCount = 0;
    m_AndroidUserItemActive.RemoveAll();
    m_AndroidUserItemFree.RemoveAll();
    for (int i = 0; i < m_AndroidUserItemAll.GetCount(); ++i) delete m_AndroidUserItemAll[i];
    m_AndroidUserItemAll.RemoveAll();
    return true;
}

bool CAndroidUserManager::SetAndroidStock(const uint32_t*, const uint16_t wCount) {
    // Held over the whole batch, so a robot whose logon is refused is recycled only after the loop
    // and the timer start, not between two creations.
    CallGuard guard(*this);
    for (uint16_t i = 0; i < wCount; ++i) CreateAndroidUserItem(0, nullptr);
    if (m_pISingleManager == nullptr) return false;
    return m_pISingleManager->SetTimer(TIMER_ANDROID_PULSE, ANDROID_PULSE_ELAPSE,
                                       TIMER_REPEAT_FOREVER, 0);
}

CAndroidUserItem* CAndroidUserManager::GetAndroidUserItem(const uint16_t wIndex) {
    if (wIndex == 0 || wIndex > m_AndroidUserItemAll.GetCount()) return nullptr;
    return m_AndroidUserItemAll[wIndex - 1];
}

CAndroidUserItem* CAndroidUserManager::FindBySocket(const uint32_t dwSocketID) {
    // The low 16 bits of a socket id are the robot index and the high 16 bits its round:
    // 0x00020003 means robot 3 in round 2. An id kept from another round finds nothing, even
    // though the same object is in use again.
    CAndroidUserItem* const pItem = GetAndroidUserItem(static_cast<uint16_t>(dwSocketID & 0xFFFF));
    if (pItem == nullptr || pItem->GetRoundID() != (dwSocketID >> 16)) return nullptr;
    return pItem;
}

CAndroidUserItem* CAndroidUserManager::ActiveAndroidUserItem(const uint32_t dwUserID) {
    CAndroidUserItem* pItem = nullptr;
    const int nFree = m_AndroidUserItemFree.GetCount();
    if (nFree > 0) {
        // Taken from the tail, so the robot freed last is reused first. It keeps its index, its
        // sink and its network pointers, which are set only in the branch below.
        pItem = m_AndroidUserItemFree[nFree - 1];
        m_AndroidUserItemFree.RemoveAt(nFree - 1);
    } else {
        // Robot indexes are 16-bit and 0xFFFF means none.
        if (m_AndroidUserItemAll.GetCount() >= 0xFFFE) return nullptr;
        pItem = new (std::nothrow) CAndroidUserItem();
        if (pItem == nullptr) return nullptr;
        m_AndroidUserItemAll.Add(pItem);
        if (m_pIGameServiceManager != nullptr) {
            pItem->m_pIAndroidUserItemSink =
                static_cast<IAndroidUserItemSink*>(m_pIGameServiceManager->CreateAndroidUserItemSink(
                    IID_IAndroidUserItemSink, VER_IAndroidUserItemSink));
        }
        // A sink that refuses its robot is released, and the robot is still handed out, without
        // that sink.
        if (pItem->m_pIAndroidUserItemSink != nullptr &&
            !pItem->m_pIAndroidUserItemSink->InitUserItemSink(static_cast<IUnknownEx*>(pItem)))
            SafeRelease(pItem->m_pIAndroidUserItemSink);
        // Read after the Add, so the count is the robot's 1-based position: the third robot gets
        // index 3 and sits in slot 2. GetAndroidUserItem relies on this, so the list of all robots
        // must not be reordered or have single entries removed.
        pItem->m_wAndroidIndex = static_cast<uint16_t>(m_AndroidUserItemAll.GetCount());
        pItem->m_pIAndroidNetwork = this;
        pItem->m_pIServerUserManager = m_pIServerUserManager;
    }
    pItem->m_dwUserID = dwUserID;
    return pItem;
}

IAndroidUserItem* CAndroidUserManager::CreateAndroidUserItem(const uint32_t dwUserID,
                                                             const char*) {
    if (m_pIGameServiceFrame == nullptr) return nullptr;
    CallGuard guard(*this);
    CAndroidUserItem* const pItem = ActiveAndroidUserItem(dwUserID);
    if (pItem == nullptr) return nullptr;

    const uint32_t dwSocketID = pItem->GetSocketID();
    // A refused bind goes straight back to the free list. DeleteNow would be wrong here, as it
    // shuts a connection that was never bound and lowers a count not yet raised.
    if (!m_pIGameServiceFrame->OnBind(0, dwSocketID)) {
        pItem->RepositUserItem();
        m_AndroidUserItemFree.Add(pItem);
        return nullptr;
    }

    // Counted before the logon, so that the deletion after a refused logon has a matching count to
    // take back.
    ++m_wAndroidCount;
    const CMD_GR_LogonByUserID logon = room::MakeLogon(0, 0, 0, dwUserID, "");
    if (!m_pIGameServiceFrame->OnRead(MAIN_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof(logon),
                                      dwSocketID)) {
        // The guard above is still open, so this only marks the robot; it is recycled once the
        // outermost guard closes.
        DeleteAndroidUserItem(dwSocketID);
        return nullptr;
    }
    return pItem;
}

// ---- Deletion: marked inside a call, swept when the outermost call returns ----

bool CAndroidUserManager::DeleteAndroidUserItem(const uint32_t dwSocketID) {
    CAndroidUserItem* const pItem = FindBySocket(dwSocketID);
    if (pItem == nullptr) return false;
    MarkForDelete(pItem);
    // With no guard open nobody else would sweep, so it is done here. Inside a call the result is
    // true although the robot is still waiting to be removed.
    if (m_wCallDepth == 0) SweepDeleted();
    return true;
}

void CAndroidUserManager::MarkForDelete(CAndroidUserItem* const pItem) {
    pItem->m_bDeletePending = true;
}

bool CAndroidUserManager::DeleteNow(CAndroidUserItem* const pItem) {
    // Still marked while the service lets go of it: nothing more is delivered to it.
    const uint32_t dwSocketID = pItem->GetSocketID();
    if (m_pIGameServiceFrame != nullptr) {
        // Keeps the depth above 0 during OnShut, so deletions the service asks for meanwhile are
        // only marked and left to the running sweep.
        CallGuard guard(*this);
        m_pIGameServiceFrame->OnShut(0, 0, dwSocketID);
    }
    // A robot whose logon never succeeded is not in this list, and the loop then ends without a
    // match.
    for (int i = 0; i < m_AndroidUserItemActive.GetCount(); ++i) {
        if (m_AndroidUserItemActive[i] == pItem) {
            m_AndroidUserItemActive.RemoveAt(i);
            break;
        }
    }
    pItem->RepositUserItem();
    m_AndroidUserItemFree.Add(pItem);
    if (m_wAndroidCount > 0) --m_wAndroidCount;
    return true;
}

void CAndroidUserManager::SweepDeleted() {
    if (m_bSweeping) return;
    m_bSweeping = true;
    // A deletion may cause others (messages to the remaining robots): sweep until none is left.
    for (bool bFound = true; bFound;) {
        // Another pass is needed because removing robot 5 may mark robot 2, whose slot this pass
        // has already gone by. The loop ends after a pass that removes nobody.
        bFound = false;
        for (int i = 0; i < m_AndroidUserItemAll.GetCount(); ++i) {
            CAndroidUserItem* const pItem = m_AndroidUserItemAll[i];
            if (!pItem->m_bDeletePending) continue;
            bool bInFree = false;
            for (int j = 0; j < m_AndroidUserItemFree.GetCount() && !bInFree; ++j)
                bInFree = m_AndroidUserItemFree[j] == pItem;
            // A marked robot that is already free only loses its mark. Deleting it again would put
            // it in the free list twice, and two users would then be given the same object.
            if (bInFree) {
                pItem->m_bDeletePending = false;
                continue;
            }
            DeleteNow(pItem);
            bFound = true;
        }
    }
    m_bSweeping = false;
}

// ---- Messages ----

bool CAndroidUserManager::SendDataToServer(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                                           const uint16_t wSubCmdID, const void* const pData,
                                           const uint16_t wDataSize) {
    if (m_pIGameServiceFrame == nullptr) return true;
    CallGuard guard(*this);
    const bool bResult =
        m_pIGameServiceFrame->OnRead(wMainCmdID, wSubCmdID, pData, wDataSize, dwSocketID);
    // A refused play is left to the table's time-out; anything else ends the robot.
    if (!bResult && wMainCmdID != MAIN_GAME) DeleteAndroidUserItem(dwSocketID);
    // The robot is told true even when the service refused; the refusal shows only in the deletion
    // above.
    return true;
}

bool CAndroidUserManager::SendDataToClient(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                                           const uint16_t wSubCmdID, const void* const pData,
                                           const uint16_t wDataSize) {
    CAndroidUserItem* const pItem = FindBySocket(dwSocketID);
    if (pItem == nullptr || pItem->m_bDeletePending) return false;
    CallGuard guard(*this);
    return SendDataToAndroid(pItem, wMainCmdID, wSubCmdID, pData, wDataSize);
}

bool CAndroidUserManager::SendDataToClient(const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                                           const void* const pData, const uint16_t wDataSize) {
    if (wMainCmdID == MAIN_USER && wSubCmdID == SUB_GR_USER_VIP_LEVEL) return true;
    CallGuard guard(*this);
    // Walks all robots, free ones included, so the test below has to pick out those with a user id
    // and a server user. One robot's failure does not change the result of the broadcast.
    for (int i = 0; i < m_AndroidUserItemAll.GetCount(); ++i) {
        CAndroidUserItem* const pItem = m_AndroidUserItemAll[i];
        if (pItem->m_dwUserID == 0 || pItem->m_pIServerUserItem == nullptr ||
            pItem->m_bDeletePending)
            continue;
        SendDataToAndroid(pItem, wMainCmdID, wSubCmdID, pData, wDataSize);
    }
    return true;
}

bool CAndroidUserManager::SendDataToAndroid(CAndroidUserItem* const pItem,
                                            const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                                            const void* const pData, const uint16_t wDataSize) {
    if (pData == nullptr && wDataSize != 0) return false;
    if (wMainCmdID == MAIN_SYSTEM) {
        // Of the system messages only a text message longer than 4 bytes matters, and only for its
        // first two bytes, the type flags. The rest are accepted and dropped.
        if (wSubCmdID != SUB_GR_MESSAGE || wDataSize <= 4) return true;
        uint16_t wType = 0;
        std::memcpy(&wType, pData, sizeof(wType));
        if ((wType & (SMT_CLOSE_ROOM | SMT_CLOSE_GAME)) == 0) return true;
        const bool bLeaveAnyTime =
            m_pGameServiceAttrib != nullptr &&
            (m_pGameServiceAttrib->cbAttribFlags & ATTRIB_LEAVE_ANY_TIME) != 0;
        IServerUserItem* const pUser = pItem->m_pIServerUserItem;
        // A robot in the middle of a hand ignores the close request unless the game's attributes
        // allow leaving at any time.
        if (pUser != nullptr && pUser->IsPlaying() && !bLeaveAnyTime) return true;
        // Marking is enough, since both SendDataToClient versions hold a guard that sweeps on the
        // way out.
        MarkForDelete(pItem);
        return true;
    }
    if (wMainCmdID == MAIN_LOGON && wSubCmdID == SUB_GR_LOGON_SUCCESS) {
        if (pData == nullptr || wDataSize != sizeof(CMD_GR_LogonSuccess)) return false;
        // The id assigned by the service replaces the one given at creation, which is 0 for stock
        // robots.
        std::memcpy(&pItem->m_dwUserID, pData, sizeof(uint32_t));
        // A repeated success message must not add the robot twice, or each pulse would run its
        // timers twice.
        for (int i = 0; i < m_AndroidUserItemActive.GetCount(); ++i) {
            if (m_AndroidUserItemActive[i] == pItem) return true;
        }
        m_AndroidUserItemActive.Add(pItem);
        return true;
    }

    ++pItem->m_wReadDepth;
    pItem->m_bSendEnabled = false;
    const bool bResult = pItem->OnSocketRead(wMainCmdID, wSubCmdID, pData, wDataSize);
    // Reads can nest when a robot's reaction brings it another message. Sending comes back on only
    // when the outermost read ends: a depth going 1, 2, 1 leaves it off, and 0 turns it on.
    if (--pItem->m_wReadDepth == 0) pItem->m_bSendEnabled = true;
    if (!bResult) MarkForDelete(pItem);
    return bResult;
}

bool CAndroidUserManager::OnEventTimerPulse(const uint32_t dwTimerID, const uint32_t,
                                            const float fInterval) {
    if (dwTimerID != TIMER_ANDROID_PULSE) return false;
    CallGuard guard(*this);
    // Going backwards, a robot added during the pulse lands behind the index and waits for the
    // next one. The count is checked again at each step in case the list has become shorter.
    for (int i = m_AndroidUserItemActive.GetCount() - 1; i >= 0; --i) {
        if (i >= m_AndroidUserItemActive.GetCount()) continue;
        CAndroidUserItem* const pItem = m_AndroidUserItemActive[i];
        if (pItem->m_pIServerUserItem == nullptr || pItem->m_bDeletePending) continue;
        pItem->OnTimerPulse(fInterval);
    }
    return true;
}
