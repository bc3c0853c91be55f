/*
 * Reports users going off-line, reconnecting, sitting down, standing up and getting ready. A game
 * that does not offer it answers the query with null, so test the pointer before calling.
 */
#pragma once
// Optional second interface of the table game: the users' actions at the table.

#include "Server/IServerUserItem.h"

class ITableUserAction : public IUnknownEx {
public:
    virtual bool OnActionUserOffLine(uint16_t wChairID, IServerUserItem* pIServerUserItem) = 0;
    virtual bool OnActionUserReConnect(uint16_t wChairID, IServerUserItem* pIServerUserItem) = 0;
    // Check bLookonUser before changing state kept by chair, since the chair number alone does not
    // tell the two cases apart.
    virtual bool OnActionUserSitDown(uint16_t wChairID, IServerUserItem* pIServerUserItem,
                                     bool bLookonUser) = 0;
    virtual bool OnActionUserStandUp(uint16_t wChairID, IServerUserItem* pIServerUserItem,
                                     bool bLookonUser) = 0;
    virtual bool OnActionUserReady(uint16_t wChairID, IServerUserItem* pIServerUserItem,
                                   const void* pData, uint16_t wDataSize) = 0;

protected:
    ~ITableUserAction() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(ITableUserAction, 0x5e27c9d0, 0x4b83, 0x4f61, 0xa0, 0x9e, 0x1d, 0x52,
                           0xc7, 0x3b, 0x84, 0x07);
