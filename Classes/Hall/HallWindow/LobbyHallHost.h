/*
 * Declares the lobby's side of the interface that hall screens reach through host(). A screen such
 * as HelpLayer, ChangeAvatarLayer or UserInfoLayer checks its input, raises a waiting cover and
 * calls one send method. The send methods return nothing: the outcome reaches the screen later
 * through its onHallAnswer, matched by action name, as "feedback" follows sendFeedbackMsg. The
 * open and do methods ask the lobby to act instead of sending a screen's form.
 */
#pragma once
// The feature screens in the lobby: the go-between that lets a screen send
// through the lobby's senders and start the lobby's actions, and the openers
// the lobby builds the screens with.

#include <memory>

#include "Hall/HallWindow/IHallWindowHost.h"

class LobbyScene;

class LobbyHallHost : public IHallWindowHost {
public:
    // Keeps a reference and takes no ownership, so the lobby has to outlive this object.
    explicit LobbyHallHost(LobbyScene& lobby) : m_lobby(lobby) {}

    // Hands the lobby an opener for every feature screen (once, at start-up).
    static void installOpeners();

    void sendGetMyEmailListRequest(int nLastId) override;
    void sendUpdateEmailStatusRequest(int nId, int nType) override;
    void sendGetEmailAttachRequest(int nId) override;
    void sendGetTaskInfoMsg() override;
    void sendGetTaskPrizeMsg(int nType, int nId) override;
    void sendRefreshTaskMsg(int nType, int nId) override;
    void sendGetSignInfoMsg() override;
    void sendUserSignInMsg() override;
    void sendGetTreasureMsg() override;
    void sendGetVipInfoRequest() override;
    void sendGetLotteryInfoMsg(bool bMine) override;
    void sendUserLotteryDrawMsg(int nCount) override;
    void sendGetPropRequest() override;
    void sendUsePropRequest(int nPropId) override;
    void sendDiscardPropRequest(int nPropId) override;
    void sendGetExchangeListRequest(int nPropId) override;
    void sendExchangeGoodsRequest(int nId, const std::string& phone,
                                  const std::string& address) override;
    void sendGetExchangeRecordRequest() override;
    void sendExchangdeCodeMsg(const std::string& code) override;
    void sendGetRankingListMsg(int nType, int nPeriod, int nKind, int nRunning,
                               int nMatch) override;
    void sendJoinMatchRequest(int nMatchId) override;
    void sendGetSelfUserInfoMsg() override;
    // UserInfoLayer passes gender 1 for male and 0 for female, and an empty phone when the player
    // left it blank.
    void sendChangeSelfInfoMsg(int nGender, const std::string& nickname,
                               const std::string& phone) override;
    void sendChangeSelfAvatarMsg(int nFaceId) override;
    // UserInfoLayer passes the new password as typed, after checking its length, while e-mail and
    // phone may be empty.
    void sendChangeSafeRequest(const std::string& newPassword, const std::string& email,
                               const std::string& phone) override;
    void sendGetUserInfoRequest(int nUserId) override;
    void sendViewPhoneRequest(int nUserId) override;
    void sendGetBroadcastMsg() override;
    void sendGetGameNoteMsg() override;
    void sendFeedbackMsg(const std::string& contact, const std::string& text) override;

    // UserInfoLayer calls this with the tag alone, through the interface. This declaration gives
    // nMode no default, so a call made on a LobbyHallHost itself must pass both.
    engine::Node* openHallWindow(int nTag, int nMode) override;
    void openShop(bool bVipTab) override;
    void doHallExchangeEvent(int nShowType) override;
    void doBuyPropByMoneyEvent(const std::string& group, const std::string& item,
                               int nExtra) override;
    void doGoToPlayGame() override;
    void doUpdateUserGold() override;
    void doUpdateUserInfo() override;
    void doGoBackToLoginScene() override;

private:
    LobbyScene& m_lobby;
};
