/*
 * Fills one card from a shop record and reports when the player picks it. setShopItemData keeps a
 * copy of the record and writes it into the layout's nodes, passing over those the layout lacks. A
 * pick comes either from the buy button or from a tap, which onTouchBegan accepts and onTouchEnded
 * confirms. Both end in choose, which hands the card and its stored record to the callback, so the
 * data must be set before the card is offered.
 */
#include "Hall/Shop/ShopItemLayer.h"

#include <cmath>
#include <cstdio>

#include "Base/Log.h"
#include "Engine/Button.h"
#include "Engine/ImageView.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Global/GamePayment.h"
#include "Global/SoundMgr.h"

namespace {

constexpr int kGivesDiamonds = 2;  // item type whose gift is diamonds

}  // namespace

std::shared_ptr<ShopItemLayer> ShopItemLayer::create() {
    return std::make_shared<ShopItemLayer>();
}

ShopItemLayer::ShopItemLayer() {
    setName("ShopItemLayer");
    std::string error;
    m_root = engine::LayoutLoader::loadOrEmpty(kLayout, {}, &error);
    if (!error.empty()) base::Log::Warn("shop card layout: %s", error.c_str());
    // Taps are tested against the card's own box, so the card has to take over the layout's size.
    setSize(m_root->size());
    addChild(m_root);
    if (auto* buy = m_root->findDeep<engine::Button>("btnGood")) {
        buy->setClickHandler([this](engine::Widget&) {
            SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
            choose();
        });
    }
    addTouchListener(
        engine::TouchListener::make([this](const engine::Touch& t) { return onTouchBegan(t); }, {},
                                    [this](const engine::Touch& t) { onTouchEnded(t); }, false));
}

void ShopItemLayer::setShopItemData(const ShopPropInfo& item) {
    m_item = item;
    char text[64];
    if (auto* name = m_root->findDeep<engine::Text>("txtGoodName")) name->setText(item.strName);
    if (auto* icon = m_root->findDeep<engine::ImageView>("goodIcon"))
        icon->setPicture(item.strGoodsRes);
    if (auto* des = m_root->findDeep<engine::Text>("txtDes")) des->setText(item.strDescription);

    engine::Node* const gift = m_root->findDeep("giftIcon");
    auto* const giveText = m_root->findDeep<engine::Text>("txtGiveCoin");
    // A count below 1 means nothing comes with the item, so icon and text go. Otherwise a count of
    // 20 reads "20钻石" for type 2 and "20金币" for the other types.
    if (item.nGiveCount < 1) {
        if (gift != nullptr) gift->setVisible(false);
        if (giveText != nullptr) giveText->setVisible(false);
    } else if (giveText != nullptr) {
        std::snprintf(text, sizeof text, item.nType == kGivesDiamonds ? "%d钻石" : "%d金币",
                      item.nGiveCount);
        giveText->setText(text);
    }

    auto* const money = m_root->findDeep<engine::Text>("txtMoney");
    engine::Node* const diamond = m_root->findDeep("diamondIcon");
    // A diamond price is the bare number beside the diamond icon. A money price of 30 reads "￥30",
    // without the icon, and its text moves to x 160 at the same height.
    if (item.nPayFor == GamePayment::kPayForDiamond) {
        std::snprintf(text, sizeof text, "%d", item.nPrice);
        if (money != nullptr) money->setText(text);
    } else {
        if (diamond != nullptr) diamond->setVisible(false);
        std::snprintf(text, sizeof text, "￥%d", item.nPrice);
        if (money != nullptr) {
            money->setText(text);
            money->setPosition(kMoneyTextX, money->position().y);
        }
    }

    if (auto* corner = m_root->findDeep<engine::ImageView>("topIcon")) {
        if (item.strCornerRes == "null" || item.strCornerRes.empty()) {
            corner->setVisible(false);
        } else {
            corner->setVisible(true);
            corner->setPicture(item.strCornerRes);
        }
    }
}

bool ShopItemLayer::onTouchBegan(const engine::Touch& touch) {
    // Cleared before the checks, so a refused press can't leave an earlier one standing for
    // onTouchEnded.
    m_bPressed = false;
    // Only a card of the page view the player sees takes taps.
    if (!isVisibleInTree() || parent() == nullptr) return false;
    if (!worldBox().contains(touch.location)) return false;
    // A clipping ancestor (the page view) must show the point too.
    for (const engine::Node* n = parent(); n != nullptr; n = n->parent()) {
        if (n->clipsChildren() && !n->worldBox().contains(touch.location)) return false;
    }
    m_bPressed = true;
    m_start = touch.location;
    return true;
}

void ShopItemLayer::onTouchEnded(const engine::Touch& touch) {
    if (!m_bPressed) return;
    m_bPressed = false;
    if (!worldBox().contains(touch.location)) return;
    // The cast drops the fraction: a move of 19.9 points counts as 19 and is still a tap, 20.0 is
    // not.
    const int dx = static_cast<int>(std::fabs(touch.location.x - m_start.x));
    const int dy = static_cast<int>(std::fabs(touch.location.y - m_start.y));
    if (dx > kMaxTapMove || dy > kMaxTapMove) return;
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
    choose();
}

// The callback gets references to the card and its record, and the card may be gone when it
// returns, so the call has to stay the last step.
void ShopItemLayer::choose() {
    if (!m_callback) return;
    const Callback callback = m_callback;  // the callee may rebuild the shop
    callback(*this, m_item);
}
