/*
 * Builds the purchase confirmation dialog from its layout, fills it for one item and turns the
 * player's press into a single answer. setShopBuyData copies the item, weighs its price against
 * the player's diamonds and the allowed channels, and stores the outcome as the pay button's tag.
 * onPay later reads that tag back to decide what to report. Both buttons end in answer, apart from
 * the information-only case, which hides without calling back. Layout parts may be missing, hence
 * the null checks.
 */
#include "Global/ConfirmBuyScene.h"

#include <cstdio>

#include "Base/Log.h"
#include "Engine/Button.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Global/AppGlobals.h"
#include "Global/GamePayment.h"
#include "Hall/HallDataManager.h"

namespace {

constexpr const char* kTitleTip = "温馨提示";
constexpr const char* kNoChannel = "找不到相应的支付通道，暂时无法完成支付哦！";
constexpr const char* kGameBuyLater = "您的道具不足，游戏结束后，请到商城购买！";
constexpr engine::Size kInfoOnlyBox{780, 200};

// Built on first use; the returned reference lets setDiamondSource write the same object that
// treasureDiamonds reads.
std::function<long long()>& DiamondSource() {
    static std::function<long long()> source;
    return source;
}

// The pattern must take exactly one int. Output is cut at 127 bytes; callers append the item name
// to the result, where neither the cut nor a % in the name matters.
std::string Format(const char* pattern, const int value) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

// The slide starts here and not in the constructor, so a dialog constructed directly needs its own
// call to doShowCurrentLayerAction.
std::shared_ptr<ConfirmBuyScene> ConfirmBuyScene::create() {
    auto dialog = std::make_shared<ConfirmBuyScene>();
    dialog->doShowCurrentLayerAction();
    return dialog;
}

ConfirmBuyScene::ConfirmBuyScene() {
    setDim(100);
    m_root = engine::LayoutLoader::loadOrEmpty(kLayout);
    content()->addChild(m_root);
    bind();
}

void ConfirmBuyScene::bind() {
    m_pTitle = m_root->find<engine::Text>("bgTop/title");
    m_pInfo1 = m_root->findDeep<engine::Text>("txtInfo1");
    m_pInfo2 = m_root->findDeep<engine::Text>("txtInfo2");
    m_pPhone = m_root->findDeep<engine::Text>("txtPhone");
    m_pPay = m_root->findDeep<engine::Button>("btnPay1");
    m_pClose = m_root->findDeep<engine::Button>("btnClose");
    if (m_pTitle == nullptr || m_pInfo1 == nullptr || m_pInfo2 == nullptr || m_pPay == nullptr ||
        m_pClose == nullptr) {
        base::Log::Warn("confirmation dialog: %s lacks a part", kLayout);
    }
    // All three names get the same handler, but the extra buttons are hidden, since the tag that
    // decides the outcome lives on btnPay1 alone.
    for (const char* name : {"btnPay1", "btnPay2", "btnPay3"}) {
        if (auto* const button = m_root->findDeep<engine::Button>(name)) {
            button->setClickHandler([this](engine::Widget&) { onPay(); });
            if (button != m_pPay) button->setVisible(false);
        }
    }
    if (m_pClose != nullptr) m_pClose->setClickHandler([this](engine::Widget&) { onClose(); });
    if (m_pPhone != nullptr) m_pPhone->setText(std::string("客服电话:") + g_szServicePhone);
    // Until the dialog is filled for an item, pressing pay just hides it.
    setPayTag(TAG_INFO);
}

void ConfirmBuyScene::setDiamondSource(std::function<long long()> source) {
    DiamondSource() = std::move(source);
}

long long ConfirmBuyScene::treasureDiamonds() {
    // An empty std::function tests false, so passing one to setDiamondSource switches back to the
    // hall data.
    const auto& source = DiamondSource();
    return source ? source() : HallDataManager::getInstance()->getMyTreasure().lDiamond;
}

int ConfirmBuyScene::payTag() const {
    return m_pPay != nullptr ? m_pPay->tag() : TAG_INFO;
}

void ConfirmBuyScene::setPayTag(const int nTag) {
    if (m_pPay != nullptr) m_pPay->setTag(nTag);
}

void ConfirmBuyScene::setInfo1(const std::string& text, const std::optional<float> y) {
    if (m_pInfo1 == nullptr) return;
    m_pInfo1->setText(text);
    if (y) m_pInfo1->setPosition(m_pInfo1->position().x, *y);
}

// A null item leaves the dialog as it was. With bWithTip false no channel is tried; otherwise
// diamonds are settled before money, and for money SMS is tried ahead of the platform. Example:
// with 30 diamonds, a GoldShop item priced at 50 diamonds gives TAG_NO_DIAMOND, while one priced
// at 30 gives TAG_DIAMOND, because an equal balance is enough.
void ConfirmBuyScene::setShopBuyData(const ShopPropInfo* const item, const bool bWithTip) {
    if (item == nullptr) return;
    m_item = *item;
    const ShopPropInfo& goods = *m_item;
    const std::string group = GamePayment::itemGroup(goods);
    const bool byDiamond = goods.nPayFor == GamePayment::kPayForDiamond;
    const int price = goods.nPrice;
    const bool enoughDiamonds = treasureDiamonds() >= static_cast<long long>(price);
    const GamePayment& payment = *GamePayment::getInstance();
    auto noWay = [this](const char* text) {
        if (m_pTitle != nullptr) m_pTitle->setText(kTitleTip);
        setInfo1(text, kRaisedInfoY);
        if (m_pInfo2 != nullptr) m_pInfo2->setText("");
        setPayTag(TAG_CANT_PAY);
    };

    if (!bWithTip) {
        noWay(group == "GameBuy" ? kGameBuyLater : kNoChannel);
        return;
    }
    if ((group == "GoldShop" || group == "PropShop") && byDiamond) {
        if (!enoughDiamonds) {
            if (m_pTitle != nullptr) m_pTitle->setText(kTitleTip);
            setInfo1("您的钻石不足，请前往钻石商城购买！", kRaisedInfoY);
            setPayTag(TAG_NO_DIAMOND);
        } else {
            setInfo1(Format("是否花费 %d钻石 购买 ", price) + goods.strName);
            if (m_pInfo2 != nullptr) m_pInfo2->setText(goods.strDescription);
            setPayTag(TAG_DIAMOND);
        }
        return;
    }
    // Reached by money items and by diamond items of other groups. The question set here is
    // overwritten below when the purchase turns out to be impossible.
    setInfo1(Format(byDiamond ? "是否花费 %d钻石,购买 " : "是否支付 %d元,购买 ", price) +
             goods.strName + "?");
    if (m_pInfo2 != nullptr) m_pInfo2->setText(goods.strDescription);
    if (byDiamond) {
        if (enoughDiamonds) {
            setPayTag(TAG_DIAMOND);
        } else {
            if (m_pTitle != nullptr) m_pTitle->setText(kTitleTip);
            setInfo1(group == "GameBuy" ? "您的钻石不足，游戏结束后请到商城购买！"
                                        : "您的钻石不足，请到商城购买！");
            setPayTag(TAG_NO_DIAMOND);
        }
    } else if (payment.isSmsPayAllowed(price)) {
        setPayTag(TAG_SMS);
    } else if (group != "GameBuy" && payment.isSdkPayAllowed(price)) {
        // GameBuy items never get this channel: once SMS is refused, they end in the text that
        // sends the player to the shop after the game.
        setPayTag(TAG_SDK);
    } else {
        noWay(group == "GameBuy" ? kGameBuyLater : kNoChannel);
    }
}

void ConfirmBuyScene::setShowInfo(const std::string& title, const std::string& text1,
                                  const std::string& text2) {
    if (m_pTitle != nullptr) m_pTitle->setText(title);
    if (m_pInfo1 != nullptr) {
        m_pInfo1->setFontSize(kInfoFontSize);
        if (text2.empty()) {
            // A single text gets its own box and height; with two texts the position is left as it
            // is.
            m_pInfo1->setBox(kInfoOnlyBox);
            setInfo1(text1, kInfoOnlyY);
        } else {
            setInfo1(text1);
        }
    }
    if (m_pInfo2 != nullptr) m_pInfo2->setText(text2);
    setPayTag(TAG_INFO);
}

// The flag is set first so that a press arriving from inside the callback is ignored, and hiding
// starts before the callee runs. A non-null data is only valid during the call, since onPay builds
// it on its stack.
void ConfirmBuyScene::answer(const PayAnswer* const data) {
    m_bAnswered = true;
    doHideCurrentLayerAction();
    if (m_callback) {
        const Callback callback = m_callback;  // the callee may replace ours
        callback(*this, data);
    }
}

void ConfirmBuyScene::onPay() {
    if (m_bAnswered || isHiding()) return;
    switch (payTag()) {
        case TAG_INFO:
            // No callback here, unlike onClose, which reports a null answer.
            m_bAnswered = true;
            doHideCurrentLayerAction();
            break;
        case TAG_NO_DIAMOND: {
            if (!m_item) return;
            const PayAnswer data{GamePayment::kEventNoDiamond, nullptr};
            answer(&data);
            break;
        }
        case TAG_DIAMOND: {
            if (!m_item) return;
            const std::string group = GamePayment::itemGroup(*m_item);
            const bool shopItem = (group == "GoldShop" || group == "PropShop") &&
                                  m_item->nPayFor == GamePayment::kPayForDiamond;
            // Gold and prop shop items hand over the item itself with an empty event; other
            // diamond purchases send only the event. The pointer refers to the dialog's own copy,
            // so it does not depend on the caller's item list.
            const PayAnswer data =
                shopItem ? PayAnswer{"", &*m_item} : PayAnswer{GamePayment::kEventDiamond, nullptr};
            answer(&data);
            break;
        }
        case TAG_CANT_PAY:
            answer(nullptr);
            break;
        case TAG_SMS: {
            const PayAnswer data{GamePayment::kEventBySMS, nullptr};
            answer(&data);
            break;
        }
        case TAG_SDK: {
            const PayAnswer data{GamePayment::kEventBySDK, nullptr};
            answer(&data);
            break;
        }
        default:
            break;
    }
}

void ConfirmBuyScene::onClose() {
    if (m_bAnswered || isHiding()) return;
    answer(nullptr);
}
