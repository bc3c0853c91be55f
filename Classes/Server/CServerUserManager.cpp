/*
 * Moves user items between three lists: on-line, off-line and a free pool. Between calls an item
 * sits in exactly one of them, which is what lets the destructor delete each once. ActiveUserItem
 * takes an item from the pool or allocates one, RegOffLineUserItem and ActiveOffLineUserItem carry
 * it across a dropped connection, and DeleteUserItem or ResetUserManager returns it to the pool.
 * Callers hold only interface pointers, which are matched by address against the lists before the
 * private fields are touched.
 */
#include "Server/CServerUserManager.h"

#include <initializer_list>
#include <new>

#include "Base/Clock.h"

// Deletes items still in use along with the pooled ones, so no user pointer handed out earlier may
// be used after this.
CServerUserManager::~CServerUserManager() {
    for (CUserItemArray* list : {&m_UserItemStore, &m_UserItemActive, &m_UserItemOffLine}) {
        for (int i = 0; i < list->GetCount(); ++i) delete list->ElementAt(i);
        list->RemoveAll();
    }
}

// The manager must have been created with new, and the caller's pointer is dead after this call.
void CServerUserManager::Release() {
    delete this;
}

void* CServerUserManager::QueryInterface(const _GUID& guid, const uint32_t) {
    // The cast to the requested interface comes before the conversion to void*, so the caller can
    // cast the result back to exactly that type. The version argument is ignored.
    if (guid == IID_IServerUserManager) return static_cast<IServerUserManager*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

// Compares addresses only and reads nothing through pItem, so a null or unknown pointer simply
// gives -1.
int CServerUserManager::FindIn(const CUserItemArray& list, const IServerUserItem* const pItem) {
    if (pItem == nullptr) return -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (static_cast<const IServerUserItem*>(list[i]) == pItem) return i;
    }
    return -1;
}

// The free pool is left out on purpose of the search: a pointer to an already recycled item gives
// null, and the setters below then return false.
CServerUserItem* CServerUserManager::FindItem(const IServerUserItem* const pItem) {
    int nIndex = FindIn(m_UserItemActive, pItem);
    if (nIndex >= 0) return m_UserItemActive[nIndex];
    nIndex = FindIn(m_UserItemOffLine, pItem);
    if (nIndex >= 0) return m_UserItemOffLine[nIndex];
    return nullptr;
}

// Does not take the item out of its old list; the caller must do that, or the item would be in two
// lists. Only the active flag is cleared here, the other fields keep the old user's values until
// ResetUserItem runs on reuse.
void CServerUserManager::Recycle(CServerUserItem* const pUserItem) {
    pUserItem->m_bActive = false;
    m_UserItemStore.Add(pUserItem);
}

bool CServerUserManager::ResetUserManager() {
    // Off-line items go back to the pool as well; dropping them would lose them.
    for (CUserItemArray* list : {&m_UserItemActive, &m_UserItemOffLine}) {
        // Recycle adds to the pool only, so the list being walked keeps its size and order until
        // RemoveAll empties it.
        for (int i = 0; i < list->GetCount(); ++i) Recycle(list->ElementAt(i));
        list->RemoveAll();
    }
    m_wAndroidCount = 0;
    return true;
}

bool CServerUserManager::SwitchOnLineUserItem(IServerUserItem* const pIServerUserItem,
                                              const uint32_t dwClientIP,
                                              const uint16_t wUserIndex) {
    if (pIServerUserItem == nullptr) return false;
    const int nIndex = FindIn(m_UserItemActive, pIServerUserItem);
    if (nIndex >= 0) {
        CServerUserItem* const pItem = m_UserItemActive[nIndex];
        pItem->m_dwClientIP = dwClientIP;
        pItem->m_wUserIndex = wUserIndex;
        pItem->m_bAndroidUser = wUserIndex != 0;
    }
    return true;
}

// Brings a dropped user back under a new connection. Score, table, chair and status are left as
// they were, so the user can resume where the game stands. A null pointer or an item that is not
// off-line gives false.
bool CServerUserManager::ActiveOffLineUserItem(IServerUserItem* const pIServerUserItem,
                                               const uint32_t dwClientIP,
                                               const uint16_t wUserIndex) {
    const int nIndex = FindIn(m_UserItemOffLine, pIServerUserItem);
    if (nIndex < 0) return false;
    CServerUserItem* const pItem = m_UserItemOffLine[nIndex];
    pItem->m_dwClientIP = dwClientIP;
    // Replaces the INVALID_BIND_INDEX set by RegOffLineUserItem; with that value left in place
    // DeleteUserItem would look in the off-line list and miss the item.
    pItem->m_wUserIndex = wUserIndex;
    pItem->m_bAndroidUser = wUserIndex != 0;
    m_UserItemOffLine.RemoveAt(nIndex);
    m_UserItemActive.Add(pItem);
    return true;
}

IServerUserItem* CServerUserManager::ActiveUserItem(const tagServerUserData& ServerUserData,
                                                    const uint32_t dwClientIP,
                                                    const uint16_t wUserIndex,
                                                    const char* const pszPassword) {
    CServerUserItem* pItem = nullptr;
    const int nStore = m_UserItemStore.GetCount();
    if (nStore > 0) {
        // Taking the last entry leaves the positions of the other pooled items unchanged.
        pItem = m_UserItemStore[nStore - 1];
        m_UserItemStore.RemoveAt(nStore - 1);
    } else {
        pItem = new (std::nothrow) CServerUserItem();
        // Nothing has been added to a list yet, so a failed allocation leaves the manager as it
        // was.
        if (pItem == nullptr) return nullptr;
    }
    m_UserItemActive.Add(pItem);

    // Must come before the assignments below: a pooled item still carries its former user's data,
    // and a later reset would wipe the new values.
    pItem->ResetUserItem();
    pItem->m_bActive = true;
    pItem->m_wUserIndex = wUserIndex;
    // Index 0 is the human player; an item activated with index 3, for example, becomes a robot
    // and raises the count by one.
    pItem->m_bAndroidUser = wUserIndex != 0;
    if (pItem->m_bAndroidUser) ++m_wAndroidCount;
    pItem->m_dwClientIP = dwClientIP;
    pItem->m_tLogonTime = base::Clock::UnixTime();
    // Taken from the same record as the live score in the next line, so any later difference
    // between the two is a change since logon.
    pItem->m_ScoreBorn = ServerUserData.UserScoreInfo;
    pItem->m_UserData = ServerUserData;
    // The name field may come unterminated: cut to 32 bytes and terminate.
    CopyTextField(pItem->m_UserData.szName, ServerUserData.szName, NAME_LEN);
    CopyTextField(pItem->m_szPassword, pszPassword);
    return pItem;
}

bool CServerUserManager::DeleteUserItem(IServerUserItem* const pIServerUserItem) {
    if (pIServerUserItem == nullptr) return false;
    // RegOffLineUserItem clears the bind index as it moves an item, so the index tells which list
    // to search. The other list is not tried.
    CUserItemArray& list = pIServerUserItem->GetUserIndex() == INVALID_BIND_INDEX
                               ? m_UserItemOffLine
                               : m_UserItemActive;
    const int nIndex = FindIn(list, pIServerUserItem);
    if (nIndex < 0) return false;
    CServerUserItem* const pItem = list[nIndex];
    // The test for zero keeps the unsigned 16-bit counter from wrapping to 65535.
    if (pItem->m_bAndroidUser && m_wAndroidCount > 0) --m_wAndroidCount;
    list.RemoveAt(nIndex);
    Recycle(pItem);
    return true;
}

// Keeps the item and its game data alive for a return; only the bind index is dropped. False when
// the item is not on-line.
bool CServerUserManager::RegOffLineUserItem(IServerUserItem* const pIServerUserItem) {
    const int nIndex = FindIn(m_UserItemActive, pIServerUserItem);
    if (nIndex < 0) return false;
    CServerUserItem* const pItem = m_UserItemActive[nIndex];
    pItem->m_wUserIndex = INVALID_BIND_INDEX;
    m_UserItemActive.RemoveAt(nIndex);
    m_UserItemOffLine.Add(pItem);
    return true;
}

bool CServerUserManager::UnRegOffLineUserItem(IServerUserItem* const pIServerUserItem) {
    const int nIndex = FindIn(m_UserItemOffLine, pIServerUserItem);
    if (nIndex < 0) return false;
    CServerUserItem* const pItem = m_UserItemOffLine[nIndex];
    m_UserItemOffLine.RemoveAt(nIndex);
    m_UserItemActive.Add(pItem);
    return true;
}

// Valid from 0 to the count less one and null beyond, so a caller can loop until null. An index is
// only a position and may name another user once items are added or removed.
IServerUserItem* CServerUserManager::EnumOnLineUser(const uint16_t wIndex) {
    return wIndex < m_UserItemActive.GetCount() ? m_UserItemActive[wIndex] : nullptr;
}

IServerUserItem* CServerUserManager::EnumOffLineUser(const uint16_t wIndex) {
    return wIndex < m_UserItemOffLine.GetCount() ? m_UserItemOffLine[wIndex] : nullptr;
}

// A linear search that returns the first match by user ID, or null.
IServerUserItem* CServerUserManager::SearchOnLineUser(const uint32_t dwUserID) {
    for (int i = 0; i < m_UserItemActive.GetCount(); ++i) {
        if (m_UserItemActive[i]->GetUserID() == dwUserID) return m_UserItemActive[i];
    }
    return nullptr;
}

IServerUserItem* CServerUserManager::SearchOffLineUser(const uint32_t dwUserID) {
    for (int i = 0; i < m_UserItemOffLine.GetCount(); ++i) {
        if (m_UserItemOffLine[i]->GetUserID() == dwUserID) return m_UserItemOffLine[i];
    }
    return nullptr;
}

IServerUserItem* CServerUserManager::SearchUser(const uint32_t dwUserID) {
    IServerUserItem* const pItem = SearchOnLineUser(dwUserID);
    return pItem != nullptr ? pItem : SearchOffLineUser(dwUserID);
}

bool CServerUserManager::SetVersionInfo(IServerUserItem* const pIServerUserItem,
                                        const uint32_t dwVersionCode,
                                        const uint32_t dwChannelCode) {
    CServerUserItem* const pItem = FindItem(pIServerUserItem);
    if (pItem == nullptr) return false;
    pItem->m_dwVersionCode = dwVersionCode;
    pItem->m_dwChannelCode = dwChannelCode;
    return true;
}

bool CServerUserManager::SetCardsToolInfo(IServerUserItem* const pIServerUserItem,
                                          const uint32_t dwCount) {
    CServerUserItem* const pItem = FindItem(pIServerUserItem);
    if (pItem == nullptr) return false;
    pItem->m_dwCardsToolCount = dwCount;
    return true;
}

bool CServerUserManager::SetScoreSettingsKey(IServerUserItem* const pIServerUserItem,
                                             const std::string& strKey) {
    CServerUserItem* const pItem = FindItem(pIServerUserItem);
    if (pItem == nullptr) return false;
    pItem->m_strScoreKey = strKey;
    return true;
}

// Gives 0 for an unknown item too, so the result does not tell that case from a real count of
// zero.
uint32_t CServerUserManager::GetCardsToolCount(IServerUserItem* const pIServerUserItem) {
    CServerUserItem* const pItem = FindItem(pIServerUserItem);
    return pItem == nullptr ? 0 : pItem->m_dwCardsToolCount;
}
