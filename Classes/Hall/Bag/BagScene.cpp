/*
 * Lays out the player's props as pages of cards and carries out using and discarding them. Cards
 * are built from HallDataManager's prop list, not from the answers, so that list must be up to
 * date before onHallAnswer runs. Each request first puts up a waiting cover; a successful prop
 * answer ends in initGoods, which rebuilds the cards and takes the cover away.
 */
#include "Hall/Bag/BagScene.h"

#include "Engine/PageView.h"
#include "Engine/Text.h"
#include "Global/GameConstantsData.h"
#include "Global/QuestionScene.h"
#include "Hall/Bag/BagItemLayer.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/HallWindow/PagedCards.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

std::shared_ptr<BagScene> BagScene::create() {
    auto scene = std::make_shared<BagScene>();
    scene->doShowCurrentLayerAction();
    return scene;
}

BagScene::BagScene() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    m_pPageView = m_pRoot->findDeep<engine::PageView>("PageView");
    bindClick(m_pRoot, "btnBack", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnShop", [this] {
        if (host() != nullptr) host()->openShop(false);
    });
    if (m_pPageView != nullptr) {
        m_pPageView->setTouchEnabled(true);
        m_pPageView->setEventHandler([this](engine::Widget&, const engine::WidgetEvent event) {
            if (event == engine::WidgetEvent::PageTurned && m_pPageView != nullptr)
                PagedCards::markDots(*m_pRoot, *m_pPageView);
        });
    }
    // The amounts the hall already holds are shown at once, without waiting for an answer.
    updateTreasure();
}

// The list is asked for after the show has finished. Without a host neither the cover nor the
// request is made, so no cover is left waiting for an answer that cannot come.
void BagScene::onShowFinished() {
    if (host() == nullptr) return;
    showWaitingCover("user_prop_count");
    host()->sendGetPropRequest();
}

void BagScene::updateTreasure() {
    const TreasureInfo& treasure = HallDataManager::getInstance()->getMyTreasure();
    if (auto* const gold = m_pRoot->find<engine::Text>("bgMoney/txtCoin"))
        gold->setText(CountText(treasure.lGold, INT64_MAX));
    if (auto* const diamonds = m_pRoot->find<engine::Text>("bgMoney/txtDiamond"))
        diamonds->setText(CountText(treasure.lDiamond, INT64_MAX));
}

void BagScene::initGoods() {
    updateTreasure();
    // These are bare pointers to cards the page view holds, so they are dropped before fill
    // replaces those cards.
    m_cards.clear();
    std::vector<engine::NodePtr> cards;
    for (const tagPropCell& cell : HallDataManager::getInstance()->getMyPropVec()) {
        // Used-up props may still stand in the list with count 0; they get no card.
        if (cell.nCount <= 0) continue;
        auto card = BagItemLayer::create();
        card->setPropData(cell);
        card->setCallbackFuncND(
            [this](BagItemLayer& from, const int nAction) { itemClicked(from, nAction); });
        m_cards.push_back(card.get());
        cards.push_back(card);
    }
    if (m_pPageView != nullptr) {
        PagedCards::fill(*m_pPageView, cards);
        PagedCards::layDots(*m_pRoot, *m_pPageView);
    }
    removeWaitingCover();
}

void BagScene::itemClicked(BagItemLayer& card, const int nAction) {
    // While a request is waiting further clicks are ignored, so one prop is not used twice by a
    // quick second click.
    if (host() == nullptr || hasWaitingCover()) return;
    const int id = card.propID();
    if (nAction == BagItemLayer::ACTION_USE) {
        showWaitingCover("useprop");
        host()->sendUsePropRequest(id);
    } else if (nAction == BagItemLayer::ACTION_DISCARD) {
        // A prop thrown away is gone: the player confirms first.
        const std::string name = GameConstantsData::getInstance()->getPropName(id);
        QuestionScene::show(
            this, kDiscardTitle, "确定要丢弃" + name + "吗？丢弃后将无法找回。",
            [this, id](QuestionScene&, const int nAnswer) { onDiscardAnswer(id, nAnswer); }, 0);
    }
}

void BagScene::onDiscardAnswer(const int nPropID, const int nAnswer) {
    // The host is checked again, since time has passed since the click. Any answer but OK leaves
    // the prop alone.
    if (nAnswer != QuestionScene::ANSWER_OK || host() == nullptr) return;
    showWaitingCover("discardprop");
    host()->sendDiscardPropRequest(nPropID);
}

// The cards are rebuilt before the tip is shown. With nothing added the service's text stands
// alone; otherwise the added props and a "!" follow it.
void BagScene::usePropCallback(const std::vector<tagPropCell>& added, const std::string& text) {
    initGoods();
    showTip(added.empty() ? text : text + PropsText(added, "X%d ") + "!", kErrorAt);
}

bool BagScene::onHallAnswer(const WebAnswer& answer) {
    const std::string& action = answer.action();
    // updateTreasure reads HallDataManager and not the answer, so success is not looked at here.
    if (action == "get_treasure_info") {
        updateTreasure();
        return true;
    }
    if (action != "user_prop_count" && action != "useprop" && action != "discardprop") return false;
    // A failed answer shows its text and leaves the cards as they are.
    if (!answer.succeeded()) {
        showErrorInfo(answer.info(), kErrorAt);
        return true;
    }
    if (action == "useprop") {
        const UsePropAnswer use = WebAnswers::readUseProp(answer);
        usePropCallback(use.added, use.strInfo);
        // What a prop gives may be gold or diamonds.
        if (!use.added.empty() && host() != nullptr) host()->sendGetTreasureMsg();
    } else {
        initGoods();
    }
    return true;
}
