/*
 * Joins the room's two directions of traffic: socket and timer events come in through the On
 * calls, and data leaves through the Send calls, addressed to a user, a table or a batch. Incoming
 * records carry only dwSocketID while the Send calls mostly take a user, so an implementation has
 * to map sockets to users.
 */
#pragma once
// The room: sending, tables, timers, users, network events.

#include "Server/IServerUserItem.h"

class IGameServiceFrame : public IUnknownEx {
public:
    virtual bool SendTableStatus(uint16_t wTableID) = 0;
    virtual bool SendUserScore(IServerUserItem* pIServerUserItem) = 0;
    virtual bool SendUserStatus(IServerUserItem* pIServerUserItem) = 0;
    virtual bool SendData(IServerUserItem* pIServerUserItem, uint16_t wMainCmdID,
                          uint16_t wSubCmdID) = 0;
    virtual bool SendData(IServerUserItem* pIServerUserItem, uint16_t wMainCmdID,
                          uint16_t wSubCmdID, const void* pData, uint16_t wDataSize) = 0;
    virtual bool SendTableUserItem(IServerUserItem* pIServerUserItem, uint32_t dwSocketID) = 0;
    // Null user: everybody.
    virtual bool SendUserDataBatch(IServerUserItem* pIServerUserItem, uint16_t wMainCmdID,
                                   uint16_t wSubCmdID, const void* pData, uint16_t wDataSize) = 0;
    virtual bool SendTableDataBatch(uint16_t wTableID, uint16_t wMainCmdID, uint16_t wSubCmdID,
                                    const void* pData, uint16_t wDataSize) = 0;
    virtual bool SetTableTimer(uint16_t wTableID, uint32_t dwTimerID, uint32_t dwElapse,
                               uint32_t dwRepeat, uint32_t dwBindParameter) = 0;
    virtual bool KillTableTimer(uint16_t wTableID, uint32_t dwTimerID) = 0;
    virtual bool DeleteUserItem(IServerUserItem* pIServerUserItem) = 0;
    virtual bool OnStart(IUnknownEx* pIUnknownEx) = 0;
    virtual bool OnStop(IUnknownEx* pIUnknownEx) = 0;
    // There is no table argument, so the owner of a table timer must be recoverable from dwTimerID
    // or dwBindParameter.
    virtual bool OnTimer(uint32_t dwTimerID, uint32_t dwBindParameter, float fInterval) = 0;
    virtual bool OnBind(uint32_t dwClientIP, uint32_t dwSocketID) = 0;
    // The socket id is the third argument here but the second in OnBind. All of them are uint32_t,
    // so swapped arguments still compile.
    virtual bool OnShut(uint32_t dwUnused1, uint32_t dwUnused2, uint32_t dwSocketID) = 0;
    virtual bool OnRead(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                        uint16_t wDataSize, uint32_t dwSocketID) = 0;

protected:
    ~IGameServiceFrame() = default;
};

// The macro ends without a semicolon, so the one written here is required.
ZEVAD_DECLARE_INTERFACE_ID(IGameServiceFrame, 0x93c2d6f4, 0x5a18, 0x4e02, 0xa7, 0x3d, 0x68, 0xf1,
                           0x0b, 0x5e, 0x29, 0x04);
