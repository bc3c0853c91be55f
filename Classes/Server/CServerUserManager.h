#pragma once
// Owns every server user item: an on-line list, an off-line list (users who
// dropped during a game) and a free pool of items kept for reuse.

#include <string>

#include "Server/CSHArray.h"
#include "Server/CServerUserItem.h"
#include "Server/IServerUserManager.h"

class CServerUserManager : public IServerUserManager {
public:
    CServerUserManager() = default;
    CServerUserManager(const CServerUserManager&) = delete;
    CServerUserManager& operator=(const CServerUserManager&) = delete;

    void Release() override;
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    bool ResetUserManager() override;
    bool SwitchOnLineUserItem(IServerUserItem* pIServerUserItem, uint32_t dwClientIP,
                              uint16_t wUserIndex) override;
    bool ActiveOffLineUserItem(IServerUserItem* pIServerUserItem, uint32_t dwClientIP,
                               uint16_t wUserIndex) override;
    IServerUserItem* ActiveUserItem(const tagServerUserData& ServerUserData, uint32_t dwClientIP,
                                    uint16_t wUserIndex, const char* pszPassword) override;
    bool DeleteUserItem(IServerUserItem* pIServerUserItem) override;
    bool RegOffLineUserItem(IServerUserItem* pIServerUserItem) override;
    bool UnRegOffLineUserItem(IServerUserItem* pIServerUserItem) override;
    IServerUserItem* EnumOnLineUser(uint16_t wIndex) override;
    IServerUserItem* EnumOffLineUser(uint16_t wIndex) override;
    IServerUserItem* SearchOnLineUser(uint32_t dwUserID) override;
    IServerUserItem* SearchOffLineUser(uint32_t dwUserID) override;

    virtual ~CServerUserManager();

    // On-line list first, then the off-line list.
    IServerUserItem* SearchUser(uint32_t dwUserID);
    bool SetVersionInfo(IServerUserItem* pIServerUserItem, uint32_t dwVersionCode,
                        uint32_t dwChannelCode);
    bool SetCardsToolInfo(IServerUserItem* pIServerUserItem, uint32_t dwCount);
    // The settings key the player's score is written under ("" : not written).
    bool SetScoreSettingsKey(IServerUserItem* pIServerUserItem, const std::string& strKey);
    uint32_t GetCardsToolCount(IServerUserItem* pIServerUserItem);

    uint16_t GetAndroidCount() const { return m_wAndroidCount; }
    int GetOnLineCount() const { return m_UserItemActive.GetCount(); }
    int GetOffLineCount() const { return m_UserItemOffLine.GetCount(); }
    int GetFreeCount() const { return m_UserItemStore.GetCount(); }

private:
    using CUserItemArray = CSHArray<CServerUserItem*>;

    // The index of the item in the list, or -1.
    static int FindIn(const CUserItemArray& list, const IServerUserItem* pIServerUserItem);
    // The manager's own item behind the interface, or null for a stranger.
    CServerUserItem* FindItem(const IServerUserItem* pIServerUserItem);
    void Recycle(CServerUserItem* pUserItem);

    uint16_t m_wAndroidCount = 0;
    CUserItemArray m_UserItemStore;    // free pool
    CUserItemArray m_UserItemActive;   // on-line
    CUserItemArray m_UserItemOffLine;  // off-line
};
