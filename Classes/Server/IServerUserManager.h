/*
 * Moves users between the on-line and off-line lists and finds them again. The Enum and Search
 * calls exist once for each list, so a lookup that must cover both has to ask twice.
 */
#pragma once
// The registry of server users: on-line and off-line lists over a free pool.

#include "Server/IServerUserItem.h"

class IServerUserManager : public IUnknownEx {
public:
    virtual bool ResetUserManager() = 0;
    virtual bool SwitchOnLineUserItem(IServerUserItem* pIServerUserItem, uint32_t dwClientIP,
                                      uint16_t wUserIndex) = 0;
    virtual bool ActiveOffLineUserItem(IServerUserItem* pIServerUserItem, uint32_t dwClientIP,
                                       uint16_t wUserIndex) = 0;
    // The one call here that takes a user record; its result is an item of the kind the other
    // calls accept.
    virtual IServerUserItem* ActiveUserItem(const tagServerUserData& ServerUserData,
                                            uint32_t dwClientIP, uint16_t wUserIndex,
                                            const char* pszPassword) = 0;
    virtual bool DeleteUserItem(IServerUserItem* pIServerUserItem) = 0;
    virtual bool RegOffLineUserItem(IServerUserItem* pIServerUserItem) = 0;
    virtual bool UnRegOffLineUserItem(IServerUserItem* pIServerUserItem) = 0;
    // wIndex is a position, not a user id. An id passed by mistake is narrowed to 16 bits, so
    // 65537 would become 1.
    virtual IServerUserItem* EnumOnLineUser(uint16_t wIndex) = 0;
    virtual IServerUserItem* EnumOffLineUser(uint16_t wIndex) = 0;
    virtual IServerUserItem* SearchOnLineUser(uint32_t dwUserID) = 0;
    virtual IServerUserItem* SearchOffLineUser(uint32_t dwUserID) = 0;

protected:
    ~IServerUserManager() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(IServerUserManager, 0x6a1f0e93, 0x27b4, 0x4c1d, 0xb3, 0x58, 0x0e, 0x9a,
                           0x44, 0xc2, 0x71, 0x02);
