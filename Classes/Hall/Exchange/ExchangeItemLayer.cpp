/*
 * Fills one shop card from an offer and decides from the player's treasure whether its button
 * works. setPropData stores the offer before drawing it, because canExchange, setStore and report
 * read the stored copy. The treasure is read anew at each check but not watched, so updateUI has
 * to be called after it changes. A click only hands the card and its offer to the callback.
 */
#include "Hall/Exchange/ExchangeItemLayer.h"

#include <string>

#include "Engine/Button.h"
#include "Engine/ImageView.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Global/GameConstantsData.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"

namespace {

// Falls back to the layout root when there is no "background" node, so callers can search the
// result without a null check.
engine::Node* Background(const engine::NodePtr& root) {
    engine::Node* const background = root->findDeep("background");
    return background != nullptr ? background : root.get();
}

}  // namespace

std::shared_ptr<ExchangeItemLayer> ExchangeItemLayer::create() {
    auto card = std::make_shared<ExchangeItemLayer>();
    card->setSize(kSize);
    card->m_root = engine::LayoutLoader::loadOrEmpty(kLayout);
    card->addChild(card->m_root);
    ExchangeItemLayer* const raw = card.get();
    // The handler holds a raw pointer because the card owns the button through m_root; a
    // shared_ptr here would form a cycle and keep the card alive for good.
    if (auto* const button = Background(card->m_root)->find<engine::Button>("bgBottom/btnExchange"))
        button->setClickHandler([raw](engine::Widget&) { raw->report(); });
    return card;
}

void ExchangeItemLayer::setPropData(const ExchangePropInfo& offer) {
    m_offer = offer;
    engine::Node* const bg = Background(m_root);
    if (auto* const picture = bg->findDeep<engine::ImageView>("imgGood"))
        picture->setPicture(GameConstantsData::getInstance()->getExchangeIconRes(offer.nID));
    if (auto* const name = bg->findDeep<engine::Text>("txtName"))
        name->setText(offer.strDescription);
    if (auto* const store = bg->findDeep<engine::Text>("txtNum"))
        store->setText(std::to_string(offer.nStore));
    auto* const badge = bg->findDeep<engine::ImageView>("exchangeType");
    if (badge != nullptr) {
        if (offer.nStatus == 1) {
            badge->setPicture(kBadgeHot);
            badge->setVisible(true);
        } else if (offer.nStatus == 2) {
            badge->setPicture(kBadgeTop);
            badge->setVisible(true);
        } else {
            badge->setPicture(kBadgeAffordable);
            badge->setVisible(false);
        }
    }
    auto* const price = bg->find<engine::Text>("bgBottom/txtPrice");
    auto* const button = bg->find<engine::Button>("bgBottom/btnExchange");
    if (button != nullptr) {
        // Undoes what an earlier call may have left: a card disabled at 40 eggs has to work again
        // once updateUI finds 60 against a price of 50.
        button->setEnabled(true);
        button->setBright(true);
    }
    if (offer.nNeedID == kNeedColorEgg) {
        if (price != nullptr) price->setText("彩蛋" + std::to_string(offer.nNeedNum));
    } else if (offer.nNeedID == kNeedPhoneTicket) {
        if (price != nullptr) price->setText("话费券" + std::to_string(offer.nNeedNum));
    } else {
        if (price != nullptr) price->setText("");
        return;
    }
    // Runs after the status badge is set, so an affordable offer with nStatus 1 ends with the
    // affordable badge, not the hot one.
    if (canExchange()) {
        if (badge != nullptr) {
            badge->setPicture(kBadgeAffordable);
            badge->setVisible(true);
        }
    } else if (button != nullptr) {
        button->setPictures(button->normalPicture(), button->pressedPicture(), kButtonOff);
        button->setEnabled(false);
    }
}

// For a price of 100 and a stock of 3, holding 100 passes and 99 fails; a stock of 0 fails
// whatever is held.
bool ExchangeItemLayer::canExchange() const {
    const TreasureInfo& treasure = HallDataManager::getInstance()->getMyTreasure();
    int64_t held = 0;
    if (m_offer.nNeedID == kNeedColorEgg) {
        held = treasure.lColorEgg;
    } else if (m_offer.nNeedID == kNeedPhoneTicket) {
        held = treasure.lCostTicket;
    } else {
        return true;
    }
    return held >= static_cast<int64_t>(m_offer.nNeedNum) && m_offer.nStore != 0;
}

void ExchangeItemLayer::setStore(const int nStore) {
    // A negative count is kept as 0. A count above 0 changes only the number shown; the button
    // waits for updateUI.
    m_offer.nStore = nStore < 0 ? 0 : nStore;
    engine::Node* const bg = Background(m_root);
    if (auto* const store = bg->findDeep<engine::Text>("txtNum"))
        store->setText(std::to_string(m_offer.nStore));
    if (m_offer.nStore != 0) return;
    if (auto* const button = bg->find<engine::Button>("bgBottom/btnExchange")) {
        button->setPictures(button->normalPicture(), button->pressedPicture(), kButtonOff);
        button->setEnabled(false);
    }
    if (engine::Node* const badge = bg->findDeep("exchangeType")) badge->setVisible(false);
}

void ExchangeItemLayer::report() {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
    if (!m_callback) return;
    // The callback may lead to this card being removed, which would destroy m_callback while it
    // runs; the strong reference and the copy keep both alive until it returns.
    const engine::NodePtr hold = weak_from_this().lock();
    const Callback callback = m_callback;
    callback(*this, m_offer);
}
