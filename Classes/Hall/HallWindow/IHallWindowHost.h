#pragma once
// What a hall screen asks of the hall that opened it (the lobby): the web
// requests it needs, each sent by the hall, whose answers come back to the
// screen (HallWindow::onHallAnswer) after the hall data store has taken what
// it keeps; and the few hall actions a screen starts (opening another screen,
// a payment, going to play, redrawing the hall's own treasure and profile).

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Node;
}

class IHallWindowHost {
public:
    virtual ~IHallWindowHost() = default;

    // ---- web requests
    // Mail.
    virtual void sendGetMyEmailListRequest(int nLastId) = 0;
    virtual void sendUpdateEmailStatusRequest(int nId, int nType) = 0;
    virtual void sendGetEmailAttachRequest(int nId) = 0;
    // Tasks.
    virtual void sendGetTaskInfoMsg() = 0;
    virtual void sendGetTaskPrizeMsg(int nType, int nId) = 0;
    virtual void sendRefreshTaskMsg(int nType, int nId) = 0;
    // Sign-in and lottery.
    virtual void sendGetSignInfoMsg() = 0;
    virtual void sendUserSignInMsg() = 0;
    virtual void sendGetTreasureMsg() = 0;
    virtual void sendGetVipInfoRequest() = 0;
    // Mine: the player's own draws, else the winners.
    virtual void sendGetLotteryInfoMsg(bool bMine) = 0;
    virtual void sendUserLotteryDrawMsg(int nCount) = 0;
    // Bag.
    virtual void sendGetPropRequest() = 0;
    virtual void sendUsePropRequest(int nPropId) = 0;
    virtual void sendDiscardPropRequest(int nPropId) = 0;
    // Exchange shop and redeem codes.
    virtual void sendGetExchangeListRequest(int nPropId) = 0;
    virtual void sendExchangeGoodsRequest(int nId, const std::string& phone,
                                          const std::string& address) = 0;
    virtual void sendGetExchangeRecordRequest() = 0;
    virtual void sendExchangdeCodeMsg(const std::string& code) = 0;
    // Arena.
    virtual void sendGetRankingListMsg(int nType, int nPeriod, int nKind, int nRunning,
                                       int nMatch) = 0;
    virtual void sendJoinMatchRequest(int nMatchId) = 0;
    // Profile, avatar, friends.
    virtual void sendGetSelfUserInfoMsg() = 0;
    virtual void sendChangeSelfInfoMsg(int nGender, const std::string& nickname,
                                       const std::string& phone) = 0;
    virtual void sendChangeSelfAvatarMsg(int nFaceId) = 0;
    virtual void sendChangeSafeRequest(const std::string& newPassword, const std::string& email,
                                       const std::string& phone) = 0;
    virtual void sendGetUserInfoRequest(int nUserId) = 0;
    virtual void sendViewPhoneRequest(int nUserId) = 0;
    // Notices and feedback.
    virtual void sendGetBroadcastMsg() = 0;  // "get_notice"
    virtual void sendGetGameNoteMsg() = 0;   // "getnote"
    virtual void sendFeedbackMsg(const std::string& contact, const std::string& text) = 0;

    // ---- hall actions
    // Opens (or finds) one of the hall's screens by its tag; mode chooses
    // its page (help 1 / feedback 2, notices 1 / redeem code 2). Null when
    // the hall cannot open it.
    virtual engine::Node* openHallWindow(int nTag, int nMode = 0) = 0;
    // The shop, at its VIP tab when asked.
    virtual void openShop(bool bVipTab) = 0;
    // The exchange shop at the show type (0 colour eggs, 1 phone fee, 2 records).
    virtual void doHallExchangeEvent(int nShowType) = 0;
    // The payment flow with the hall as its listener.
    virtual void doBuyPropByMoneyEvent(const std::string& group, const std::string& item,
                                       int nExtra) = 0;
    // Leaves the screens for a game (the quick start).
    virtual void doGoToPlayGame() = 0;
    // The store's treasure changed: the hall redraws its gold and tickets.
    virtual void doUpdateUserGold() = 0;
    // The player's nickname or avatar changed: the hall redraws its head strip.
    virtual void doUpdateUserInfo() = 0;
    // Signing out: back to the login scene.
    virtual void doGoBackToLoginScene() = 0;
};
