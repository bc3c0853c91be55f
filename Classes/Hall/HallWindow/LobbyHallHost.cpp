/*
 * Joins the hall's screens to the lobby in both directions. Outward, a screen's requests and
 * actions arrive at its host object, which passes them to the LobbyScene behind m_lobby. Inward,
 * installOpeners registers one builder per window tag with LobbyWindows; a builder creates the
 * screen through HallWindows and gives it a LobbyHallHost of its own. The openers must be
 * installed before the lobby can build these screens by tag. Answers do not come back through this
 * class but through the screen's own onHallAnswer.
 */
#include "Hall/HallWindow/LobbyHallHost.h"

#include "Hall/Arena/ArenaEnterTipsScene.h"
#include "Hall/Arena/ArenaEntranceLayer.h"
#include "Hall/Exchange/ExchangeShopScene.h"
#include "Hall/HallWindow/HallWindow.h"
#include "Hall/HallWindow/HallWindows.h"
#include "Hall/Lobby/LobbyLayer.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/Lobby/LobbyWindows.h"

// ---- senders: the lobby's own

void LobbyHallHost::sendGetMyEmailListRequest(const int nLastId) {
    // Like the senders below, this returns nothing: the screen learns the outcome later, from
    // onHallAnswer or onHallWebFailure.
    m_lobby.sendGetMyEmailListRequest(nLastId);
}

void LobbyHallHost::sendUpdateEmailStatusRequest(const int nId, const int nType) {
    // The id comes before the type here, while the task senders take the type first. Both are
    // ints, so the compiler would not notice a swap.
    m_lobby.sendUpdateEmailStatusRequest(nId, nType);
}

void LobbyHallHost::sendGetEmailAttachRequest(const int nId) {
    m_lobby.sendGetEmailAttachRequest(nId);
}

void LobbyHallHost::sendGetTaskInfoMsg() {
    m_lobby.sendGetTaskInfoMsg();
}

void LobbyHallHost::sendGetTaskPrizeMsg(const int nType, const int nId) {
    m_lobby.sendGetTaskPrizeMsg(nType, nId);
}

void LobbyHallHost::sendRefreshTaskMsg(const int nType, const int nId) {
    m_lobby.sendRefreshTaskMsg(nType, nId);
}

void LobbyHallHost::sendGetSignInfoMsg() {
    m_lobby.sendGetSignInfoMsg();
}

void LobbyHallHost::sendUserSignInMsg() {
    m_lobby.sendUserSignInMsg();
}

void LobbyHallHost::sendGetTreasureMsg() {
    m_lobby.sendGetTreasureMsg();
}

void LobbyHallHost::sendGetVipInfoRequest() {
    m_lobby.sendGetVipInfoRequest();
}

void LobbyHallHost::sendGetLotteryInfoMsg(const bool bMine) {
    m_lobby.sendGetLotteryInfoMsg(bMine);
}

void LobbyHallHost::sendUserLotteryDrawMsg(const int nCount) {
    m_lobby.sendUserLotteryDrawMsg(nCount);
}

void LobbyHallHost::sendGetPropRequest() {
    m_lobby.sendGetPropRequest();
}

void LobbyHallHost::sendUsePropRequest(const int nPropId) {
    m_lobby.sendUsePropRequest(nPropId);
}

void LobbyHallHost::sendDiscardPropRequest(const int nPropId) {
    m_lobby.sendDiscardPropRequest(nPropId);
}

void LobbyHallHost::sendGetExchangeListRequest(const int nPropId) {
    m_lobby.sendGetExchangeListRequest(nPropId);
}

void LobbyHallHost::sendExchangeGoodsRequest(const int nId, const std::string& phone,
                                             const std::string& address) {
    // Phone and address have the same type, so their order has to be kept by hand.
    m_lobby.sendExchangeGoodsRequest(nId, phone, address);
}

void LobbyHallHost::sendGetExchangeRecordRequest() {
    m_lobby.sendGetExchangeRecordRequest();
}

void LobbyHallHost::sendExchangdeCodeMsg(const std::string& code) {
    m_lobby.sendExchangdeCodeMsg(code);
}

void LobbyHallHost::sendGetRankingListMsg(const int nType, const int nPeriod, const int nKind,
                                          const int nRunning, const int nMatch) {
    // Five ints in a row: the order must stay that of the interface, since a mix-up compiles
    // without complaint.
    m_lobby.sendGetRankingListMsg(nType, nPeriod, nKind, nRunning, nMatch);
}

void LobbyHallHost::sendJoinMatchRequest(const int nMatchId) {
    m_lobby.sendJoinMatchRequest(nMatchId);
}

void LobbyHallHost::sendGetSelfUserInfoMsg() {
    m_lobby.sendGetSelfUserInfoMsg();
}

void LobbyHallHost::sendChangeSelfInfoMsg(const int nGender, const std::string& nickname,
                                          const std::string& phone) {
    m_lobby.sendChangeSelfInfoMsg(nGender, nickname, phone);
}

void LobbyHallHost::sendChangeSelfAvatarMsg(const int nFaceId) {
    m_lobby.sendChangeSelfAvatarMsg(nFaceId);
}

void LobbyHallHost::sendChangeSafeRequest(const std::string& newPassword, const std::string& email,
                                          const std::string& phone) {
    // The order is password, email, phone; all three are strings and would swap silently.
    m_lobby.sendChangeSafeRequest(newPassword, email, phone);
}

void LobbyHallHost::sendGetUserInfoRequest(const int nUserId) {
    m_lobby.sendGetUserInfoRequest(nUserId);
}

void LobbyHallHost::sendViewPhoneRequest(const int nUserId) {
    m_lobby.sendViewPhoneRequest(nUserId);
}

void LobbyHallHost::sendGetBroadcastMsg() {
    m_lobby.sendGetBroadcastMsg();
}

void LobbyHallHost::sendGetGameNoteMsg() {
    m_lobby.sendGetGameNoteMsg();
}

void LobbyHallHost::sendFeedbackMsg(const std::string& contact, const std::string& text) {
    m_lobby.sendFeedbackMsg(contact, text);
}

// ---- the lobby's actions

engine::Node* LobbyHallHost::openHallWindow(const int nTag, const int nMode) {
    // The mode travels in the window arguments, and the openers below read it back as args.nMode.
    // Mode 2 with kHallWindowHelp thus reaches HelpLayer::create as 2, the feedback page.
    return m_lobby.openWindow(nTag, {nMode, 0});
}

void LobbyHallHost::openShop(const bool bVipTab) {
    m_lobby.openShop(bVipTab);
}

void LobbyHallHost::doHallExchangeEvent(const int nShowType) {
    // An exchange shop already open turns to the tab asked for.
    if (auto* const shop = dynamic_cast<ExchangeShopScene*>(m_lobby.findWindow(kWindowExchange))) {
        shop->setShowType(nShowType);
        return;
    }
    // With no shop open the show type goes along as the mode, and HallWindows::create hands it to
    // the same setShowType. Type 2 therefore leads to the records on either path.
    m_lobby.openWindow(kWindowExchange, {nShowType, 0});
}

void LobbyHallHost::doBuyPropByMoneyEvent(const std::string& group, const std::string& item,
                                          const int nExtra) {
    m_lobby.doBuyPropByMoneyEvent(group, item, nExtra);
}

void LobbyHallHost::doGoToPlayGame() {
    // The screen names no room; the choice is left to the lobby.
    m_lobby.doChooseBestRoom(-1);
}

void LobbyHallHost::doUpdateUserGold() {
    // Without a lobby layer there is nothing to redraw, and the call is dropped rather than kept
    // for later. Gold and spin tickets are drawn by separate calls, so a treasure change needs
    // both.
    if (LobbyLayer* const hall = m_lobby.lobbyLayer()) {
        hall->doUpdateUserGold();
        hall->doUpdateSpinTicket();
    }
}

void LobbyHallHost::doUpdateUserInfo() {
    // Dropped in the same way when there is no lobby layer.
    if (LobbyLayer* const hall = m_lobby.lobbyLayer()) hall->doUptadeUserInfo();
}

void LobbyHallHost::doGoBackToLoginScene() {
    m_lobby.doGoBackToLoginScene();
}

// ---- openers

namespace {

// A feature screen that sends through this lobby.
std::shared_ptr<engine::Node> Hosted(std::shared_ptr<HallWindow> window, LobbyScene& lobby) {
    // A null window passes through untouched, so an unknown tag or an arena entrance that could
    // not be built reaches the lobby as null. Each screen owns its host, which is destroyed with
    // it.
    if (window) window->adoptHost(std::make_unique<LobbyHallHost>(lobby));
    return window;
}

}  // namespace

void LobbyHallHost::installOpeners() {
    // This list must match the cases of HallWindows::create: a tag missing here gets no opener
    // from this function, and one without a case there would open as null.
    for (const int tag : {kHallWindowSignIn, kHallWindowNotice, kHallWindowMail, kHallWindowSubMenu,
                          kHallWindowHelp, kHallWindowTask, kHallWindowUserInfo, kHallWindowLottery,
                          kHallWindowExchange, kHallWindowBag, kHallWindowChangeAvatar,
                          kHallWindowGuide, kHallWindowFriend, kHallWindowSettings}) {
        // The tag is captured by value because the opener runs long after the loop variable is
        // gone.
        LobbyWindows::setOpener(tag, [tag](LobbyScene& lobby, const LobbyWindowArgs& args) {
            return Hosted(HallWindows::create(tag, args.nMode), lobby);
        });
    }
    LobbyWindows::setOpener(
        kWindowArenaEntrance, [](LobbyScene& lobby, const LobbyWindowArgs& args) {
            // This opener reads the match id from the arguments and ignores the mode.
            return Hosted(HallWindows::createArenaEntrance(args.nMatchID), lobby);
        });
    LobbyWindows::setOpener(kWindowArenaTips, [](LobbyScene& lobby, const LobbyWindowArgs&) {
        // The callback outlives this opener call and keeps a plain pointer, so the lobby must
        // still exist when the player chooses.
        LobbyScene* const hall = &lobby;
        return Hosted(HallWindows::createArenaTips(
                          [hall](const int nChoice) { hall->onArenaTipsChoice(nChoice); }),
                      lobby);
    });
}
