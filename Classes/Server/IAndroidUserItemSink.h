/*
 * Callback interface through which a robot agent receives timer, message, scene and user events.
 * Calls in the other direction, such as sending data or setting timers, are on IAndroidUserItem.
 */
#pragma once
// The robot seat agent, as the robot user item calls it.

#include "Server/IAndroidUserItem.h"

class IAndroidUserItemSink : public IUnknownEx {
public:
    // The argument is only the root interface, so an agent has to query it for the one it needs
    // and handle a null answer.
    virtual bool InitUserItemSink(IUnknownEx* pIUnknownEx) = 0;
    virtual bool RepositUserItemSink() = 0;
    virtual bool OnEventTimer(uint32_t dwTimerID) = 0;
    virtual bool OnEventGameMessage(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize) = 0;
    virtual bool OnEventFrameMessage(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize) = 0;
    // The scene arrives as untyped bytes, so compare wDataSize with the expected struct before
    // reading pData.
    virtual bool OnEventGameScene(uint8_t cbGameStatus, bool bLookonOther, const void* pData,
                                  uint16_t wDataSize) = 0;
    virtual void OnEventUserEnter(IAndroidUserItem* pIAndroidUserItem, bool bLookonUser) = 0;
    virtual void OnEventUserLeave(IAndroidUserItem* pIAndroidUserItem, bool bLookonUser) = 0;
    virtual void OnEventUserScore(IAndroidUserItem* pIAndroidUserItem, bool bLookonUser) = 0;
    virtual void OnEventUserStatus(IAndroidUserItem* pIAndroidUserItem, bool bLookonUser) = 0;
    virtual void OnEventUserSegment(IAndroidUserItem* pIAndroidUserItem, bool bLookonUser) = 0;

protected:
    ~IAndroidUserItemSink() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(IAndroidUserItemSink, 0x1c94e7a3, 0xf62d, 0x4a18, 0x83, 0xb9, 0x07, 0x6c,
                           0xd5, 0x21, 0xe4, 0x09);
