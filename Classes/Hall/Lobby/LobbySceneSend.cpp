// The lobby's senders: one per web action, for the lobby and every hall
// screen it opens. The answers come back to the lobby (onWebAnswer).

#include "Hall/HallDataManager.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/Web/HttpReq.h"

void LobbyScene::sendGetSelfUserInfoMsg() {
    HttpReq::sendGetSelfInfoRequest(this);
}

void LobbyScene::sendGetSignInfoMsg() {
    HttpReq::sendGetSignInfoRequest(this);
}

// This only asks the server. Nothing local is marked as signed in here, so the lobby's state can
// change only when the answer is handled.
void LobbyScene::sendUserSignInMsg() {
    HttpReq::sendSignInRequest(this);
}

void LobbyScene::sendGetBroadcastMsg() {
    HttpReq::sendGetNoticeRequest(this);
}

// Separate from the notice request above: each of the two has its own HttpReq call, so refreshing
// one does not refresh the other.
void LobbyScene::sendGetRollTipsMsg() {
    HttpReq::sendGetTipsRequest(this);
}

void LobbyScene::sendCheckGiftBagRequest() {
    HttpReq::sendGiftBagInfoRequest(this);
}

void LobbyScene::sendGetGiftBag() {
    HttpReq::sendGetGiftBagRequest(this);
}

// The id is passed on unchecked, so the caller has to supply a valid one.
void LobbyScene::sendBuyGiftBag(const int nId) {
    HttpReq::sendBuyGiftBagRequest(this, nId);
}

void LobbyScene::sendGetGameNoteMsg() {
    // The store's two maxima are read at the moment of the call. Code that updates them must
    // therefore run before this sender if the request is to carry the new values.
    const HallDataManager& store = *HallDataManager::getInstance();
    HttpReq::sendGetNoteRequest(this, store.getMaxNotice(), store.getMaxBroadcast());
}

void LobbyScene::sendGetTreasureMsg() {
    HttpReq::sendGetTreasureInfoRequest(this);
}

void LobbyScene::sendGetVipInfoRequest() {
    HttpReq::sendGetVipInfoRequest(this);
}

void LobbyScene::sendGetTaskInfoMsg() {
    HttpReq::sendGetTaskInfoRequest(this);
}

// The type comes before the id, here and in the prize sender below. Both are plain ints, so a
// swapped pair still compiles.
void LobbyScene::sendRefreshTaskMsg(const int nType, const int nId) {
    HttpReq::sendRefreshTaskRequest(this, nType, nId);
}

void LobbyScene::sendGetTaskPrizeMsg(const int nType, const int nId) {
    HttpReq::sendGetTaskPrizeRequest(this, nType, nId);
}

// The flag picks between two different requests, not a parameter of one. Whoever handles the
// answers has to expect either of them.
void LobbyScene::sendGetLotteryInfoMsg(const bool bMine) {
    if (bMine)
        HttpReq::sendGetMySpinRecordRequest(this);
    else
        HttpReq::sendGetSpinRecordRequest(this);
}

void LobbyScene::sendUserLotteryDrawMsg(const int nCount) {
    HttpReq::sendRunSpinRequest(this, nCount);
}

// Five ints travel in exactly this order. The compiler cannot notice two of them changing places,
// so check each call against the parameter names.
void LobbyScene::sendGetRankingListMsg(const int nType, const int nPeriod, const int nKind,
                                       const int nRunning, const int nMatch) {
    HttpReq::sendGetRankingListRequest(this, nType, nPeriod, nKind, nRunning, nMatch);
}

// Despite the similar name, this goes to another HttpReq call than sendGetRankingListMsg and takes
// the type alone; the two are not interchangeable.
void LobbyScene::sendGetRankListRequest(const int nType) {
    HttpReq::sendGetRankListRequest(this, nType);
}

void LobbyScene::sendCheckRankingAwardMsg(const int nType, const int nPeriod, const int nKind) {
    HttpReq::sendCheckRankListPrizeRequest(this, nType, nPeriod, nKind);
}

// Same argument shape as sendExchangeGoodsRequest (id, phone, address) but a different request.
// Phone and address are both strings, so keep their order.
void LobbyScene::sendGetRankingAwardMsg(const int nId, const std::string& phone,
                                        const std::string& address) {
    HttpReq::sendGetRankListPrizeRequest(this, nId, phone, address);
}

void LobbyScene::sendFeedbackMsg(const std::string& contact, const std::string& text) {
    HttpReq::sendFeedbackRequest(this, contact, text);
}

// The code goes out exactly as it was given. Any trimming or check for an empty entry has to
// happen before this call.
void LobbyScene::sendExchangdeCodeMsg(const std::string& code) {
    HttpReq::sendExchangeActivationCodeRequest(this, code);
}

void LobbyScene::sendExchangeCostMsg(const int nCost, const std::string& phone) {
    HttpReq::sendExchangeCostRequest(this, nCost, phone);
}

void LobbyScene::sendExchangeGoldMsg(const int nGold, const int nPiece) {
    HttpReq::sendExchangeMoneyPieceRequest(this, nGold, nPiece);
}

void LobbyScene::sendGetExchangeListRequest(const int nPropId) {
    HttpReq::sendGetExchangeListRequest(this, nPropId);
}

void LobbyScene::sendExchangeGoodsRequest(const int nId, const std::string& phone,
                                          const std::string& address) {
    HttpReq::sendExchangeGoodsRequest(this, nId, phone, address);
}

void LobbyScene::sendGetExchangeRecordRequest() {
    HttpReq::sendGetExchangeRecordRequest(this);
}

void LobbyScene::sendGetMyEmailListRequest(const int nLastId) {
    HttpReq::sendGetUserEmailRequest(this, nLastId);
}

// Here the id comes first and the type second, the reverse of the two task senders.
void LobbyScene::sendUpdateEmailStatusRequest(const int nId, const int nType) {
    HttpReq::sendUpdateUserEmailRequest(this, nId, nType);
}

void LobbyScene::sendGetEmailAttachRequest(const int nId) {
    HttpReq::sendGetEmailAttachRequest(this, nId);
}

void LobbyScene::sendGetActivityProgressRequest(const int nId) {
    HttpReq::sendGetActiveInfoRequest(this, nId);
}

void LobbyScene::sendGetPropRequest() {
    HttpReq::sendGetPropCountRequest(this);
}

// Using and discarding take the same id but are separate requests. Neither touches a local count,
// so the bag shown on screen stays as it was until it is refreshed.
void LobbyScene::sendUsePropRequest(const int nId) {
    HttpReq::sendUsePropRequest(this, nId);
}

void LobbyScene::sendDiscardPropRequest(const int nId) {
    HttpReq::sendDiscardPropRequest(this, nId);
}

// The last argument is fixed at 0 for every purchase made through the lobby; callers choose only
// the id.
void LobbyScene::sendBuyPropByDiamondRequest(const int nId) {
    HttpReq::sendBuyPropByDiamondRequest(this, nId, 0);
}

void LobbyScene::sendChangeSelfAvatarMsg(const int nFaceId) {
    HttpReq::sendChangeAvatarRequest(this, nFaceId);
}

// The order changes on the way: callers pass gender, nickname, phone, while HttpReq takes
// nickname, gender, phone.
void LobbyScene::sendChangeSelfInfoMsg(const int nGender, const std::string& nickname,
                                       const std::string& phone) {
    HttpReq::sendChangeSelfInfoRequest(this, nickname, nGender, phone);
}

// Three strings in a row: a mix-up would compile and could send the password in another field, so
// keep the order password, email, phone.
void LobbyScene::sendChangeSafeRequest(const std::string& newPassword, const std::string& email,
                                       const std::string& phone) {
    HttpReq::sendChangeSafeRequest(this, newPassword, email, phone);
}

void LobbyScene::sendGetUserInfoRequest(const int nUserId) {
    HttpReq::sendGetUserInfoRequest(this, nUserId);
}

void LobbyScene::sendViewPhoneRequest(const int nUserId) {
    HttpReq::sendViewPhoneRequest(this, nUserId);
}

// This and the six match and server senders below lay a waiting cover, each with its own text key.
// The cover goes up before the request is sent, so it is already in place whenever the result is
// handled.
void LobbyScene::sendQuickStartGameMsg(const int nKind) {
    addWaitingCover("quick_start_game");
    HttpReq::sendQuickStartGameRequest(this, nKind);
}

void LobbyScene::sendGetServerListMsg(const int nKind) {
    addWaitingCover("get_servers");
    HttpReq::sendGetServersRequest(this, nKind);
}

void LobbyScene::sendGetMatchServerListMsg() {
    addWaitingCover("get_match_list");
    HttpReq::sendGetMatchListRequest(this);
}

void LobbyScene::sendGetRunningMatchRequest() {
    addWaitingCover("get_running_match");
    HttpReq::sendGetRunningMatchRequest(this);
}

// Joining, finishing and continuing a match differ only in the cover's key and the request called;
// when copying one of them, change both together.
void LobbyScene::sendJoinMatchRequest(const int nMatchId) {
    addWaitingCover("join_match");
    HttpReq::sendJoinMatchRequest(this, nMatchId);
}

void LobbyScene::sendFinishMatchRequest(const int nMatchId) {
    addWaitingCover("finish_match");
    HttpReq::sendFinishMatchRequest(this, nMatchId);
}

void LobbyScene::sendContinueMatchRequest(const int nMatchId) {
    addWaitingCover("continue_match");
    HttpReq::sendContinueMatchRequest(this, nMatchId);
}

// No cover is laid for this or the configuration request below, so the player can go on using the
// lobby while they run.
void LobbyScene::getServerTime() {
    HttpReq::sendGetServerTimeRequest(this);
}

void LobbyScene::getNotificationClientConfig() {
    HttpReq::sendGetNotificationConfigRequest(this);
}
