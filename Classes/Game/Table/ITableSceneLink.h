#pragma once
// What the table layer asks of the table scene: every decision goes out
// through these sends, and the scene answers for the room (users, leaving,
// sitting again). The layer never changes a hand on its own.

#include <cstdint>
#include <string>

struct tagRoomUserInfo;

class ITableSceneLink {
public:
    virtual ~ITableSceneLink() = default;

    virtual void sendReadyMsg() = 0;
    virtual void sendStandupMsg() = 0;
    virtual void sendCallLordMsg(uint8_t cbFlag) = 0;
    virtual void sendSnagLordMsg(uint8_t cbFlag) = 0;
    virtual void sendBrightCardMsg(uint8_t cbFlag) = 0;
    virtual void sendOutCardMsg(const uint8_t cbCards[], uint8_t cbCount, uint8_t cbKind) = 0;
    virtual void sendPassCardMsg() = 0;
    virtual void sendUserTrustMsg(bool bOn) = 0;
    virtual void sendUserChatMsg(const char* pszText, uint32_t dwTargetUserID) = 0;
    virtual void sendUseGameReocrdMsg() = 0;
    virtual void sendUseTimesCardMsg(uint32_t dwPropID) = 0;
    virtual void sendUseStopLostCardMsg() = 0;
    virtual void sendUserGift(uint16_t wGiftID, uint32_t dwReceiver) = 0;
    virtual void sendGetTimeCardCountMsg() = 0;
    virtual void sendGetUserInfoMsg(uint32_t dwUserID) = 0;
    virtual void sendGetUserAvatar(uint32_t dwUserID) = 0;
    virtual void sendGetTaskPrize(uint16_t wKind, uint32_t dwID) = 0;
    virtual void sendFinishMatchMsg() = 0;
    virtual void sendAddStaminaMsg() = 0;
    virtual void doAutoSit(uint16_t wTableID) = 0;
    virtual void setReconnectFlag(bool bReconnect) = 0;
    virtual void doGoBackToLobbyScene(int nCode) = 0;
    virtual void doBuyPropByMoneyEvent(const char* pszCategory, const char* pszItem, int nCount,
                                       bool bTablePayment) = 0;
    // The scene's record of a user; null when unknown.
    virtual const tagRoomUserInfo* findUser(uint32_t dwUserID) const = 0;
    virtual tagRoomUserInfo* findUser(uint32_t dwUserID) = 0;
};
