// The table scene's web answers and payments: notes, times-card counts, a
// user's details, a room's server address, buying with diamonds, and the
// platform's payment results.

#include <cstdio>
#include <cstdlib>

#include "Engine/Actions.h"
#include "Engine/ColorLayer.h"
#include "Engine/HttpClient.h"
#include "Engine/Label.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/GameTableScene.h"
#include "Global/AlertLayer.h"
#include "Global/AppGlobals.h"
#include "Global/GamePayment.h"
#include "Global/SceneTags.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {
// The one prop whose diamond purchase makes onHttpRequestCompleted seat the player again.
constexpr int kPropStamina = 7;
// The one item that sends the player to the lobby (code 2010) when his diamonds don't cover its
// price.
constexpr int kItemDiamondShop = 39;
}  // namespace

// The cover's tag doubles as the "already waiting" mark, so repeated calls never stack covers. The
// spinner hangs on the cover, so the single removal in onHttpRequestCompleted takes both away.
void GameTableScene::showWaiting() {
    if (childByTag(kTagModalCover) != nullptr) return;
    addChild(engine::ColorLayer::create({0, 0, 0}, 100), 400, kTagModalCover);
    if (engine::Node* cover = childByTag(kTagModalCover))
        AlertLayer::show(cover, "", ALERT_WAITING);
}

// Offline mode is tested first, so no request goes out then. A request id of 0 counts as a failed
// start; both cases tell the layer at once, since no "times_card_count" answer will follow.
void GameTableScene::sendGetTimeCardCountMsg() {
    if (g_bIsOfflineMode || HttpReq::sendTimesCardCountRequest(this) == 0) {
        const int none[3] = {0, 0, 0};
        if (m_pTableLayer != nullptr) m_pTableLayer->onRefreshTimesCardCount(false, none, "");
    }
}

// Works like sendGetTimeCardCountMsg: the layer hears of a failed start here, and otherwise gets
// its values from the "tableuser" answer.
void GameTableScene::sendGetUserInfoMsg(const uint32_t dwUserID) {
    if (g_bIsOfflineMode || HttpReq::sendTableUserRequest(this, dwUserID) == 0) {
        if (m_pTableLayer != nullptr) m_pTableLayer->onRefreshGameUserInfo(false, 0, "");
    }
}

// Offline, this does nothing and the layer is not told.
void GameTableScene::sendGetUserAvatar(const uint32_t dwUserID) {
    if (!g_bIsOfflineMode)
        HallDataManager::getInstance()->sendGetUserAvatar(static_cast<int>(dwUserID));
}

// The "get_server_ip" answer to this request stores the address and logs in again.
void GameTableScene::askServerAddress() {
    HttpReq::sendServerIPRequest(this, g_nCurrentGameKind, g_nCurrentRoomType);
}

void GameTableScene::sendNotes() {
    HallDataManager* const hall = HallDataManager::getInstance();
    HttpReq::sendGetNoteRequest(this, hall->getMaxNotice(), hall->getMaxBroadcast());
}

// Every web answer of the scene lands here and is told apart by its action name. The cover goes
// first, before success is known, so a failed request can't leave the table covered.
void GameTableScene::onHttpRequestCompleted(engine::HttpClient*,
                                            const engine::HttpResponse& response) {
    removeChildByTag(kTagModalCover);
    const std::unique_ptr<WebAnswer> answer =
        response.succeeded ? WebAnswer::Parse(response.body) : nullptr;
    const std::string action = answer != nullptr ? answer->action() : "";
    // A failed "tableuser" tells the layer and still falls through to the network notice, while a
    // refused "diamondbuy" shows the server's own text and returns. With no parsed answer the
    // action is empty and only the notice appears.
    if (answer == nullptr || !answer->succeeded()) {
        if (action == "tableuser" && m_pTableLayer != nullptr)
            m_pTableLayer->onRefreshGameUserInfo(false, 0, "");
        if (action == "diamondbuy" && answer != nullptr) {
            showCentreText(answer->info(), 3);
            return;
        }
        auto dim = engine::ColorLayer::create({0, 0, 0}, 120);
        dim->setName("webFailed");
        auto text = engine::Label::create("无法连接网络，请稍后再试...", 28);
        text->setPosition(640, 400);
        dim->addChild(text);
        dim->runAction(
            engine::act::sequence({engine::act::delay(1.5f), engine::act::removeSelf()}));
        // Z 450 puts the notice above the waiting cover's 400.
        addChild(dim, 450);
        return;
    }
    HallDataManager* const hall = HallDataManager::getInstance();
    if (action == "getnote") {
        const NoteAnswer notes = WebAnswers::readNote(*answer);
        // applyNote doesn't report what it queued, so the three roll lists are counted before and
        // after it. With 3 entries before and 4 after, the rolling text starts; an equal total
        // leaves it alone.
        const size_t rollsBefore = hall->getRollNotice().size() + hall->getRollBroadcast().size() +
                                   hall->getRollMyBroadcast().size();
        for (const NoteEntry& note : notes.notes) {
            showCentreText(note.strDate + "    " + note.strNote, 3);
            // Only types 1 to 3 have their nParam1 looked at. The ranges 3 to 4 and 100 to 103
            // don't overlap, so a note asks for the gold at most once.
            if (note.nType >= 1 && note.nType <= 3) {
                if (note.nParam1 == 3 || note.nParam1 == 4)
                    sendGetUserGold(static_cast<uint32_t>(m_nUserID));
                if (note.nParam1 >= 100 && note.nParam1 <= 103) {
                    sendGetUserGold(static_cast<uint32_t>(m_nUserID));
                    sendGetUserVipStatus(static_cast<uint32_t>(m_nUserID));
                }
            }
        }
        hall->applyNote(notes);
        const size_t rollsAfter = hall->getRollNotice().size() + hall->getRollBroadcast().size() +
                                  hall->getRollMyBroadcast().size();
        if (rollsAfter != rollsBefore && m_pTableLayer != nullptr)
            m_pTableLayer->startRollTipsText();
    } else if (action == "times_card_count") {
        // Props 295, 296 and 297 fill slots 0, 1 and 2. A card missing from the answer stays 0,
        // and a repeated one keeps its last count.
        int counts[3] = {0, 0, 0};
        for (const tagPropCell& cell : WebAnswers::readTimesCards(*answer))
            if (cell.nPropID >= 295 && cell.nPropID <= 297)
                counts[cell.nPropID - 295] = cell.nCount;
        if (m_pTableLayer != nullptr) m_pTableLayer->onRefreshTimesCardCount(true, counts, "");
    } else if (action == "tableuser") {
        const TableUserAnswer user = WebAnswers::readTableUser(*answer);
        if (m_pTableLayer != nullptr)
            m_pTableLayer->onRefreshGameUserInfo(true, user.lLoveliness, user.strArea);
    } else if (action == "get_server_ip") {
        // The address is stored first and the login comes last, with the layer reset in between,
        // so the new login starts from a cleared table.
        hall->applyServerAddress(WebAnswers::readServerAddress(*answer), true);
        if (m_pTableLayer != nullptr) {
            m_pTableLayer->resetAllData(true);
            m_pTableLayer->resetInterface();
            m_pTableLayer->doSetRoomFeature();
            m_pTableLayer->updateLeftStatus(nullptr);
            m_pTableLayer->updateRightStatus(nullptr);
        }
        doLoginIn(true);
    } else if (action == "diamondbuy") {
        const DiamondBuyAnswer buy = WebAnswers::readDiamondBuy(*answer);
        // The local balance is lowered by the price in the answer, not fetched again: 50 diamonds
        // less a price of 20 leaves 30. onPaymentTipLayerEvent checks this same field before the
        // next purchase.
        hall->getMyTreasure().lDiamond -= buy.lPrice;
        if (buy.nPropID == kPropStamina) {
            showCentreText("恭喜您，成功购买10点体力！", 3);
            // The reconnect flag is dropped before sitting. 0xFFFF is the value wTableID has by
            // default in tagRoomUserInfo, so no particular table is named.
            m_bReconnect = false;
            doAutoSit(0xFFFF);
        }
    } else if (action == "enter_room") {
        // Second step of a chain: "enter_room" leads to the address request, whose answer leads to
        // doLoginIn.
        askServerAddress();
    }
}

// ---- payments ----

void GameTableScene::doBuyPropByMoneyEvent(const char* const pszCategory, const char* const pszItem,
                                           const int nCount, const bool bTablePayment) {
    // Remembered because the outcome arrives later, in onPaymentTipLayerEvent or
    // onEventPaymentResult, where it decides whether a closed or failed payment leaves the table.
    m_bBuying = bTablePayment;
    if (pszCategory == nullptr || pszItem == nullptr) return;
    GamePayment::getInstance()->init(this, &GameTableScene::onPaymentTipLayerEvent, pszCategory,
                                     pszItem, nCount);
}

// Handles the reply of the payment box: a close event, or an empty event with the chosen item.
// Only items paid for in diamonds are bought from here.
void GameTableScene::onPaymentTipLayerEvent(engine::Node*, const PaymentReply* const pReply) {
    if (pReply == nullptr) return;
    if (pReply->strEvent == GamePayment::kEventClose) {
        if (m_bBuying) doGoBackToLobbyScene(2000);
    } else if (pReply->strEvent.empty() && pReply->pItem != nullptr &&
               pReply->pItem->nPayFor == GamePayment::kPayForDiamond) {
        // A balance equal to the price is enough. The cover goes up before the request and stays
        // until onHttpRequestCompleted runs.
        if (HallDataManager::getInstance()->getMyTreasure().lDiamond >= pReply->pItem->nPrice) {
            showWaiting();
            HttpReq::sendBuyPropByDiamondRequest(this, pReply->pItem->nID, 0);
        } else if (pReply->pItem->nID == kItemDiamondShop) {
            doGoBackToLobbyScene(2010);
        }
    }
    // Cleared only after the close branch has read it.
    m_bBuying = false;
}

// Status 0 means paid, and each bought item is then put to use. Any other status, for kinds 1 to 3
// begun as a table payment, goes to the lobby with the same code 2000 as closing the box.
void GameTableScene::onEventPaymentResult(const int nKindA, int, const int nStatus,
                                          const char* const pszResult) {
    if (nStatus == 0) {
        showCentreText("支付成功！", 3);
        // The items bought, as "item,count;item,count".
        const std::string result = pszResult != nullptr ? pszResult : "";
        size_t pos = 0;
        int items = 0;
        // For "3,1;295,2" the first pass cuts "3,1" and moves pos to 4; the second cuts "295,2"
        // and moves pos to 10, past the size of 9. atoi stops at the comma, so the count is not
        // read. At most 16 entries are handled.
        while (pos < result.size() && items++ < 16) {
            const size_t end = std::min(result.find(';', pos), result.size());
            const int item = std::atoi(result.substr(pos, end - pos).c_str());
            pos = end + 1;
            if (item == 3) {
                sendGetUserGold(static_cast<uint32_t>(m_nUserID));
                const tagRoomUserInfo* self = findUser(static_cast<uint32_t>(m_nUserID));
                // A recorded status of 2 or more keeps the player where he is; an unknown user or
                // a lower status is seated again.
                if (self == nullptr || self->cbUserStatus < 2) doAutoSit(0xFFFF);
            } else if (item >= 100 && item <= 103) {
                sendGetUserVipStatus(static_cast<uint32_t>(m_nUserID));
            } else if (item == 601 && m_pTableLayer != nullptr &&
                       (m_pTableLayer->getGamePhase() == PHASE_PLAYING ||
                        m_pTableLayer->getGamePhase() == PHASE_PLAYED)) {
                sendUseGameReocrdMsg();
            } else if (item >= 295 && item <= 297) {
                // These are the ids that the "times_card_count" answer counts; here the bought
                // card is used straight away.
                sendUseTimesCardMsg(static_cast<uint32_t>(item));
            }
        }
    } else if (nKindA >= 1 && nKindA <= 3 && m_bBuying) {
        doGoBackToLobbyScene(2000);
    }
    m_bBuying = false;
}
