/*
 * Switches between three tabs and turns hall answers into cards, record rows and treasure changes.
 * m_nShowType steers the flow: it picks the request to send, the page view an offer list fills and
 * whether arriving records redraw the tab. Tab changes request nothing until onShowFinished has
 * run; after that an offer tab asks while its loaded flag is false. A click on a card goes through
 * onClickExchange, with or without the input dialog, to a request whose answer ends in
 * onExchangeSuccess. m_cards holds plain pointers to cards owned by the page views, so entries
 * must leave it before their cards are replaced.
 */
#include "Hall/Exchange/ExchangeShopScene.h"

#include <algorithm>

#include "Base/SettingsStore.h"
#include "Engine/ImageView.h"
#include "Engine/Label.h"
#include "Engine/ListView.h"
#include "Engine/PageView.h"
#include "Engine/Panel.h"
#include "Engine/Text.h"
#include "Global/ConfirmBuyScene.h"
#include "Hall/Exchange/ExchangeInputScene.h"
#include "Hall/Exchange/ExchangeItemLayer.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/HallWindow/PagedCards.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

constexpr float kRecordFontSize = 24;
// The x of each column in a record row, in the order goods, number, need, time, status.
// initExchangeRecord walks exactly five, so this array and its columns list must keep the same
// length.
constexpr float kRecordColumns[] = {90, 280, 550, 815, 1055};
constexpr int kInfoDialogTag = 4002;

void SetPanelPicture(engine::Node* const node, const char* const picture) {
    // A tab may be a panel or an image in the layout; a null or any other node fails both casts
    // and is left as it is.
    if (auto* const panel = dynamic_cast<engine::Panel*>(node)) {
        panel->setBackgroundPicture(picture);
    } else if (auto* const image = dynamic_cast<engine::ImageView*>(node)) {
        image->setPicture(picture);
    }
}

void SetVisible(engine::Node* const node, const bool on) {
    if (node != nullptr) node->setVisible(on);
}

}  // namespace

std::shared_ptr<ExchangeShopScene> ExchangeShopScene::create() {
    auto scene = std::make_shared<ExchangeShopScene>();
    scene->doShowCurrentLayerAction();
    return scene;
}

ExchangeShopScene::ExchangeShopScene() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    bindClick(m_pRoot, "topBar/btnBack", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "topBar/bgInfo/btnEgg", [this] {
        showInfo("彩蛋说明", "彩蛋可以在兑换礼品界面兑换丰富的道具哦！更有话费，手机等礼品。",
                 "在中级场以上场次中赢牌就有机会获得彩蛋，底注越高的场次获得彩蛋的机会更大！");
    });
    bindClick(m_pRoot, "topBar/bgInfo/btnPhone", [this] {
        showInfo("话费券说明",
                 "话费券是专用兑换话费的道具哦！累积到指定数量就可以在兑换中心兑换手机话费。"
                 "可以通过参加活动，抽奖，冲排行榜等方式获得哦！",
                 "");
    });
    for (int i = 0; i < 3; ++i)
        m_pTabs[i] = m_pRoot->findDeep("bgExchange" + std::to_string(i + 1));
    bindClick(m_pRoot, "btnExchange1", [this] { clickButton1(); });
    bindClick(m_pRoot, "btnExchange2", [this] { clickButton2(); });
    bindClick(m_pRoot, "btnExchange3", [this] { clickButton3(); });
    // The panel numbers do not follow the tab order: exchangePanel1 holds the egg offers and 3 the
    // phone offers, while 2 holds the record list and 4 is shown when there are no records.
    m_pEggPanel = m_pRoot->findDeep<engine::PageView>("exchangePanel1");
    m_pPhonePanel = m_pRoot->findDeep<engine::PageView>("exchangePanel3");
    for (engine::PageView* const view : {m_pEggPanel, m_pPhonePanel}) {
        if (view == nullptr) continue;
        view->setTouchEnabled(true);
        view->setEventHandler([this, view](engine::Widget&, const engine::WidgetEvent event) {
            // Both views share one set of dots under the root, so a page turn in the view not on
            // show must not move them.
            if (event == engine::WidgetEvent::PageTurned && view == currentPanel())
                PagedCards::markDots(*m_pRoot, *view);
        });
    }
    SetVisible(m_pPhonePanel, false);
    m_pRecordPanel = m_pRoot->findDeep("exchangePanel2");
    m_pRecordList = m_pRecordPanel != nullptr
                        ? m_pRecordPanel->findDeep<engine::ListView>("ListView")
                        : nullptr;
    m_pNoRecordPanel = m_pRoot->findDeep("exchangePanel4");
    m_pGuidePanel = m_pRoot->findDeep("guidePanel");
    SetVisible(m_pRecordPanel, false);
    SetVisible(m_pNoRecordPanel, false);
    SetVisible(m_pGuidePanel, false);
    bindClick(m_pRoot, "guidePanel/btnGuide", [this] { advanceGuide(); });
    selectTabBackground(0);
    initTreasure();
}

// Sends the first request for whichever tab was picked while the window was opening. Until
// m_bFirstShow is cleared here, tab changes only switch panels.
void ExchangeShopScene::onShowFinished() {
    sendExchangeRequest();
    // The record count decides what the records tab shows.
    if (m_nShowType != SHOW_RECORDS && host() != nullptr) host()->sendGetExchangeRecordRequest();
    initTreasure();
    m_bFirstShow = false;
}

// Null on the records tab, which has no pages; callers use that to skip the dots and to ignore an
// offer list.
engine::PageView* ExchangeShopScene::currentPanel() const {
    if (m_nShowType == SHOW_EGGS) return m_pEggPanel;
    if (m_nShowType == SHOW_PHONE) return m_pPhonePanel;
    return nullptr;
}

void ExchangeShopScene::initTreasure() {
    const TreasureInfo& treasure = HallDataManager::getInstance()->getMyTreasure();
    if (auto* const eggs = m_pRoot->find<engine::Text>("topBar/bgInfo/txtEgg"))
        eggs->setText(CountText(treasure.lColorEgg, INT64_MAX));
    if (auto* const tickets = m_pRoot->find<engine::Text>("topBar/bgInfo/txtPhone"))
        tickets->setText(CountText(treasure.lCostTicket, INT64_MAX));
}

void ExchangeShopScene::onHallTreasureChanged() {
    initTreasure();
    for (ExchangeItemLayer* const card : m_cards) card->updateUI();
}

void ExchangeShopScene::sendExchangeRequest() {
    // SHOW_NO_RECORDS has no request of its own, as the count comes from the record request in
    // onShowFinished. With it ruled out, the last branch below is reached only for SHOW_RECORDS.
    if (host() == nullptr || m_nShowType == SHOW_NO_RECORDS) return;
    showWaitingCover(m_nShowType == SHOW_RECORDS ? "get_change_record" : "get_exchange_list");
    if (m_nShowType == SHOW_EGGS) {
        host()->sendGetExchangeListRequest(ExchangeItemLayer::kNeedColorEgg);
    } else if (m_nShowType == SHOW_PHONE) {
        host()->sendGetExchangeListRequest(ExchangeItemLayer::kNeedPhoneTicket);
    } else {
        host()->sendGetExchangeRecordRequest();
    }
}

void ExchangeShopScene::selectTabBackground(const int nTab) {
    for (int i = 0; i < 3; ++i) SetPanelPicture(m_pTabs[i], i == nTab ? kTabPicture : "");
}

// m_nShowType is set first because sendExchangeRequest and currentPanel both read it. Once a list
// has arrived, a later visit to its tab finds the loaded flag set and only swaps the panels.
void ExchangeShopScene::showOffers(const int nType) {
    m_nShowType = nType;
    selectTabBackground(nType == SHOW_EGGS ? 0 : 1);
    SetVisible(m_pEggPanel, nType == SHOW_EGGS);
    SetVisible(m_pPhonePanel, nType == SHOW_PHONE);
    SetVisible(m_pRecordPanel, false);
    SetVisible(m_pNoRecordPanel, false);
    const bool loaded = nType == SHOW_EGGS ? m_bEggsLoaded : m_bPhoneLoaded;
    if (!loaded && !m_bFirstShow) sendExchangeRequest();
    if (engine::PageView* const view = currentPanel()) PagedCards::layDots(*m_pRoot, *view);
}

void ExchangeShopScene::clickButton1() {
    showOffers(SHOW_EGGS);
}

void ExchangeShopScene::clickButton2() {
    showOffers(SHOW_PHONE);
}

void ExchangeShopScene::clickButton3() {
    selectTabBackground(2);
    SetVisible(m_pEggPanel, false);
    SetVisible(m_pPhonePanel, false);
    PagedCards::removeDots(*m_pRoot);
    // If the records tab is picked before any records arrive, the count is still 0 and the tab
    // becomes SHOW_NO_RECORDS. When, say, 4 records come in, initExchangeRecord sets the count and
    // calls this method again, which then shows the list.
    if (m_nRecordCount < 1) {
        m_nShowType = SHOW_NO_RECORDS;
        SetVisible(m_pRecordPanel, false);
        SetVisible(m_pNoRecordPanel, true);
        return;
    }
    m_nShowType = SHOW_RECORDS;
    SetVisible(m_pRecordPanel, true);
    SetVisible(m_pNoRecordPanel, false);
    if (!m_bRecordsLoaded && !m_bFirstShow) sendExchangeRequest();
}

void ExchangeShopScene::setShowType(const int nType) {
    if (nType == SHOW_PHONE) {
        clickButton2();
    } else if (nType == SHOW_RECORDS) {
        clickButton3();
    } else {
        clickButton1();
    }
}

void ExchangeShopScene::initExchangeShop(const std::vector<ExchangePropInfo>& offers) {
    engine::PageView* const view = currentPanel();
    if (view == nullptr) return;
    (m_nShowType == SHOW_EGGS ? m_bEggsLoaded : m_bPhoneLoaded) = true;
    // The other tab's cards stay; this tab's are replaced.
    std::erase_if(m_cards, [view](ExchangeItemLayer* card) {
        // Cards sit at some depth below the page view, so the parents are walked up to find which
        // view a card belongs to. The old entries have to go before fill replaces the cards, or
        // their pointers would dangle.
        for (engine::Node* p = card->parent(); p != nullptr; p = p->parent())
            if (p == view) return true;
        return false;
    });
    std::vector<engine::NodePtr> cards;
    for (const ExchangePropInfo& offer : offers) {
        auto card = ExchangeItemLayer::create();
        card->setPropData(offer);
        card->setCallbackFuncND([this](ExchangeItemLayer& from, const ExchangePropInfo& chosen) {
            onClickExchange(from, chosen);
        });
        m_cards.push_back(card.get());
        cards.push_back(card);
    }
    PagedCards::fill(*view, cards);
    removeWaitingCover();
    PagedCards::layDots(*m_pRoot, *view);
    // The guide is applied once the cards are in place. Its step is read from the store with each
    // list, so progress saved elsewhere in the game counts here too.
    setGuidStep(static_cast<int>(base::SettingsStore::Shared().GetInt(kGuideKey, 0)));
}

void ExchangeShopScene::initExchangeRecord(const std::vector<ExchangeRecardInfo>& records) {
    m_nRecordCount = static_cast<int>(records.size());
    if (m_pRecordList != nullptr) {
        m_pRecordList->removeAllItems();
        for (const ExchangeRecardInfo& record : records) {
            auto row = engine::Node::create();
            row->setSize(kRecordRowSize);
            const std::string* const columns[] = {&record.strGood, &record.strNum, &record.strNeed,
                                                  &record.strTime, &record.strStatus};
            for (size_t i = 0; i < 5; ++i) {
                auto text = engine::Label::create(*columns[i], kRecordFontSize);
                text->setPosition(kRecordColumns[i], kRecordRowSize.height / 2);
                engine::Color3 color = kRecordColor;
                // Only the status column, index 4, takes another colour, and only on an exact
                // match of the text; other statuses keep the colour of the row.
                if (i == 4 && record.strStatus == "已发放") color = kDeliveredColor;
                if (i == 4 && record.strStatus == "审核中") color = kReviewColor;
                text->setColor(color);
                row->addChild(text);
            }
            if (!m_pRecordList->pushBack(row)) break;
        }
    }
    if (m_nRecordCount > 0)
        if (auto* const title = m_pRoot->find<engine::ImageView>("bgExchange3/sprRecord"))
            title->setPicture(kRecordTitle);
    // Must be set before the clickButton3 call below, which would otherwise ask for the records
    // again, and each answer would bring on another request.
    m_bRecordsLoaded = true;
    removeWaitingCover();
    // On the records tab, the panel follows what arrived.
    if (m_nShowType == SHOW_RECORDS || m_nShowType == SHOW_NO_RECORDS) clickButton3();
}

void ExchangeShopScene::onClickExchange(ExchangeItemLayer& /*card*/,
                                        const ExchangePropInfo& offer) {
    // A waiting cover means a request is under way, so a second click on a card does not send
    // another exchange.
    if (host() == nullptr || hasWaitingCover()) return;
    // Type 0 needs no details and goes out with two empty strings. Other types are sent from
    // onInputInfo, after the dialog calls back.
    if (offer.nType == 0) {
        showWaitingCover("exchange");
        host()->sendExchangeGoodsRequest(offer.nID, "", "");
        return;
    }
    auto dialog = ExchangeInputScene::create();
    dialog->setPropData(offer);
    dialog->setCallback([this](ExchangeInputScene& from, const ExchangeInputData& data) {
        onInputInfo(from, data);
    });
    addChild(dialog, kCoverZOrder - 1);
}

void ExchangeShopScene::onInputInfo(ExchangeInputScene& /*dialog*/, const ExchangeInputData& data) {
    if (host() == nullptr) return;
    showWaitingCover("exchange");
    host()->sendExchangeGoodsRequest(data.nOfferID, data.strFirst, data.strSecond);
}

void ExchangeShopScene::onExchangeSuccess(const int nID, const int nStore,
                                          const std::string& text) {
    // Raising the count from 0 to 1 makes clickButton3 open the list instead of the empty panel,
    // and the cleared flag makes it fetch the rows.
    ++m_nRecordCount;
    m_bRecordsLoaded = false;
    removeWaitingCover();
    showTip(text, kErrorAt);
    ExchangeItemLayer* const card = getExchangeItemById(nID);
    if (card == nullptr) return;
    card->setStore(nStore);
    // The balance is lowered here without waiting for a treasure answer: 120 eggs less a price of
    // 50 leaves 70. The floor of 0 keeps an outdated balance from going negative. All cards are
    // then redrawn, since other offers may now be out of reach.
    TreasureInfo& treasure = HallDataManager::getInstance()->getMyTreasure();
    const int64_t price = card->offer().nNeedNum;
    if (card->offer().nNeedID == ExchangeItemLayer::kNeedColorEgg)
        treasure.lColorEgg = std::max<int64_t>(0, treasure.lColorEgg - price);
    if (card->offer().nNeedID == ExchangeItemLayer::kNeedPhoneTicket)
        treasure.lCostTicket = std::max<int64_t>(0, treasure.lCostTicket - price);
    initTreasure();
    for (ExchangeItemLayer* const each : m_cards) each->updateUI();
}

ExchangeItemLayer* ExchangeShopScene::getExchangeItemById(const int nID) const {
    const auto found = std::find_if(m_cards.begin(), m_cards.end(), [nID](ExchangeItemLayer* card) {
        return card->offer().nID == nID;
    });
    return found == m_cards.end() ? nullptr : *found;
}

// Returns true for the actions dealt with here, failed answers included, and false for the rest. A
// treasure answer is handled before the success check and simply redraws from HallDataManager.
bool ExchangeShopScene::onHallAnswer(const WebAnswer& answer) {
    const std::string& action = answer.action();
    if (action == "get_treasure_info") {
        onHallTreasureChanged();
        return true;
    }
    if (action != "get_exchange_list" && action != "get_change_record" && action != "exchange")
        return false;
    if (!answer.succeeded()) {
        showErrorInfo(answer.info(), kErrorAt);
        return true;
    }
    if (action == "get_exchange_list") {
        initExchangeShop(WebAnswers::readExchangeList(answer));
    } else if (action == "get_change_record") {
        initExchangeRecord(WebAnswers::readExchangeRecords(answer));
    } else {
        const ExchangeAnswer done = WebAnswers::readExchange(answer);
        if (done.nID == kVipOfferID && host() != nullptr) host()->sendGetVipInfoRequest();
        onExchangeSuccess(done.nID, done.nStore, done.strInfo);
    }
    return true;
}

void ExchangeShopScene::showInfo(const std::string& title, const std::string& text1,
                                 const std::string& text2) {
    // Removing by tag first keeps at most one of these dialogs open when an info button is clicked
    // again.
    removeChildByTag(kInfoDialogTag);
    auto dialog = ConfirmBuyScene::create();
    dialog->setShowInfo(title, text1, text2);
    addChild(dialog, kCoverZOrder - 1, kInfoDialogTag);
}

// Steps 10, 12 and 15 show panel1 with a tip picture, and step 11 shows panel2; any other step
// hides the guide. Step 12 also goes back to the egg tab, which may request the egg list. That
// list calls this method again on arrival, but its loaded flag is set by then, so it is not
// requested twice.
void ExchangeShopScene::setGuidStep(const int nStep) {
    m_nGuideStep = nStep;
    if (m_pGuidePanel == nullptr) return;
    engine::Node* const first = m_pGuidePanel->findDeep("panel1");
    engine::Node* const second = m_pGuidePanel->findDeep("panel2");
    auto* const tip = first != nullptr ? first->findDeep<engine::ImageView>("guideTips1") : nullptr;
    const bool shown = nStep == 10 || nStep == 11 || nStep == 12 || nStep == 15;
    m_pGuidePanel->setVisible(shown);
    if (!shown) return;
    if (nStep == 12) clickButton1();
    SetVisible(first, nStep != 11);
    SetVisible(second, nStep == 11);
    if (tip != nullptr && nStep != 11)
        tip->setPicture(nStep == 10 ? "res/Guide/sprGuideTips4.png"
                                    : "res/Guide/sprGuideTips3.png");
}

// From step 10, presses lead to 11, 12 and then 13, which hides the guide. The step is stored at
// once, or the next offer list to arrive would bring the old one back.
void ExchangeShopScene::advanceGuide() {
    setGuidStep(m_nGuideStep + 1);
    base::SettingsStore::Shared().SetInt(kGuideKey, m_nGuideStep);
    base::SettingsStore::Shared().Flush();
}
