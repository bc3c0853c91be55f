/*
 * Carries one payment at a time from the chosen item to the host and brings the result back to a
 * screen. init stores the listener, callback and item, then either opens the confirm dialog or
 * picks a payment method itself; both routes end in onPaymentTipLayerEvent, which calls the host
 * or replies to the listener. Host results arrive later through onPaymentResultEvent. The stored
 * state stays until the next init or doRelease.
 */
#include "Global/GamePayment.h"

#include "Base/Log.h"
#include "Engine/Director.h"
#include "Engine/Node.h"
#include "Global/AppGlobals.h"
#include "Global/BaseScene.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/GameConstantsData.h"
#include "Global/HostEntryPoints.h"
#include "Global/JUtility.h"
#include "Global/SceneTags.h"
#include "Hall/HallGlobals.h"

namespace {

std::unique_ptr<GamePayment>& Instance() {
    static std::unique_ptr<GamePayment> instance;
    return instance;
}

// Serves the gold list, which GameConstantsData offers only as a whole; the first match is
// returned as a copy.
std::optional<ShopPropInfo> FindByAction(const std::vector<ShopPropInfo>& list,
                                         const std::string& action) {
    for (const ShopPropInfo& item : list)
        if (item.strAction == action) return item;
    return std::nullopt;
}

bool ResultScreenRunning() {
    const int tag = engine::Director::instance().runningSceneTag();
    return tag == kTagLobbyScene || tag == kTagGameTableScene;
}

}  // namespace

// The limits are copied once, so the payment table must be loaded before the first getInstance; a
// later reload has no effect on an existing flow.
GamePayment::GamePayment() {
    const PayLimits& limits = GameConstantsData::getInstance()->getPayLimits();
    _nMaxSMSCanPay = limits.nSMS;
    _nMaxSDKCanPay = limits.nSDK;
    _nMaxBankCanPay = limits.nBank;
    _nMaxAlipayCanPay = limits.nAlipay;
    _nMaxWechatCanPay = limits.nWechat;
    _nMaxTenpayCanPay = limits.nTenpay;
}

GamePayment* GamePayment::getInstance() {
    std::unique_ptr<GamePayment>& instance = Instance();
    if (!instance) instance.reset(new GamePayment());
    return instance.get();
}

// Pointers got from getInstance earlier are invalid afterwards, and so is the one captured by the
// callback of a dialog still open.
void GamePayment::destroyInstance() {
    Instance().reset();
}

// "GoldShop-3" gives "GoldShop"; without a "-" find returns npos and the whole text is the group.
std::string GamePayment::itemGroup(const ShopPropInfo& item) {
    return item.strAction.substr(0, item.strAction.find('-'));
}

// Needs both the configuration flag and the limit: with a limit of 30 a price of 30 passes and 31
// doesn't, while a limit of 0 lets any price through.
bool GamePayment::isSmsPayAllowed(const int nPrice) const {
    return (g_nAppConfig & kAppConfigSmsPay) != 0 &&
           (_nMaxSMSCanPay < 1 || _nMaxSMSCanPay >= nPrice);
}

bool GamePayment::isSdkPayAllowed(const int nPrice) const {
    return (g_nAppConfig & kAppConfigSdkPay) != 0 &&
           (_nMaxSDKCanPay < 1 || _nMaxSDKCanPay >= nPrice);
}

// The temporary shared pointer is gone on return, so the result keeps nothing alive: use it at
// once and don't store it. Null when the node has been destroyed.
engine::Node* GamePayment::listener() const {
    return m_listener.lock().get();
}

// Replaces the previous payment's state before looking the item up. An unknown item or group is
// only logged; the callback isn't called.
void GamePayment::init(engine::Node* const listener, Callback callback, const std::string& group,
                       const std::string& item, const int nExtra) {
    // No click sound here: the button that started a payment has played it,
    // and a payment the game starts by itself is no click.
    m_listener = listener != nullptr ? listener->weak_from_this() : std::weak_ptr<engine::Node>();
    m_callback = std::move(callback);
    m_nExtra = nExtra;
    m_strGroup = group;

    const GameConstantsData& constants = *GameConstantsData::getInstance();
    if (group == "LobbyBuy") {
        m_item = constants.getLobbyBuyInfoByAction(item);
    } else if (group == "GameBuy") {
        m_item = constants.getGameBuyInfoByAction(item);
    } else if (group == "DiamondShop" || group == "PropShop") {
        m_item = constants.getDiamondShopInfoByAction(item);
    } else if (group == "GoldShop") {
        // The group is spelled differently in GameConstantsData::getMap, so the name is translated
        // here.
        m_item = FindByAction(constants.getMap("GlodShop"), item);
    } else {
        m_item.reset();
    }
    if (!m_item) {
        base::Log::Warn("payment: no item \"%s\" in \"%s\"", item.c_str(), group.c_str());
        return;
    }
    if (m_item->nShowTip == 1) {
        showConfirm(true);
        return;
    }
    const int price = m_item->nPrice;
    // SMS is tried first, then the platform's payment, then the information dialog. With both
    // flags set, an SMS limit of 30 and no SDK limit, a price of 50 goes to the platform.
    if (group == "DiamondShop" || group == "LobbyBuy" || group == "GoldShop") {
        if (isSmsPayAllowed(price)) {
            onPaymentTipLayerEvent(kEventBySMS);
        } else if (isSdkPayAllowed(price)) {
            onPaymentTipLayerEvent(kEventBySDK);
        } else {
            showConfirm(false);
        }
    } else if (group == "GameBuy") {
        if (isSmsPayAllowed(price)) {
            onPaymentTipLayerEvent(kEventBySMS);
        } else {
            showConfirm(false);
        }
    }
}

void GamePayment::showConfirm(const bool bWithTip) {
    engine::Node* const parent = listener();
    if (parent == nullptr || !m_item) return;
    // Removes a dialog left from an earlier attempt, so that the listener holds one under this
    // tag.
    parent->removeChildByTag(kConfirmTag);
    auto dialog = ConfirmBuyScene::create();
    if (bWithTip) {
        dialog->setCallback(
            [this](ConfirmBuyScene& d, const PayAnswer* answer) { confirmCallback(d, answer); });
    }
    // The pointer leads into m_item, which the next init or doRelease replaces.
    dialog->setShopBuyData(&*m_item, bWithTip);
    parent->addChild(dialog, bWithTip ? kConfirmZOrder : 0, kConfirmTag);
}

// No answer means the dialog was closed, an answer with an item means diamonds, and otherwise the
// answer's own event text is passed on.
void GamePayment::confirmCallback(ConfirmBuyScene&, const PayAnswer* const answer) {
    if (answer == nullptr) {
        onPaymentTipLayerEvent(kEventClose);
    } else if (answer->pItem != nullptr) {
        onPaymentTipLayerEvent(kEventDiamond);  // a diamond purchase confirmed
    } else {
        onPaymentTipLayerEvent(answer->strEvent);
    }
}

// Testing the weak listener first also protects the member-function form of init, whose lambda
// holds a raw listener pointer.
void GamePayment::reply(const PaymentReply& replyData) {
    engine::Node* const target = listener();
    if (target == nullptr || !m_callback) return;
    const Callback callback = m_callback;  // the callback may start another payment
    callback(*target, replyData);
}

void GamePayment::onPaymentTipLayerEvent(const std::string& event) {
    // Handled before the item check, so these two are answered even when no item is stored.
    if (event == kEventClose || event == kEventCantBuy) {
        reply({event, nullptr});
        return;
    }
    if (!m_item) return;
    // A copy, so that the pointer in the reply stays valid if the callback starts another payment
    // and m_item changes.
    const ShopPropInfo item = *m_item;
    const std::string group = itemGroup(item);
    // The host gets id 0 when nPayFor is 0, and the item's own id otherwise.
    const int itemId = item.nPayFor == 0 ? 0 : item.nID;
    if (event == kEventDiamond || event == kEventNoDiamond) {
        // Diamond events count only for items priced in diamonds; for others they are dropped.
        if (item.nPayFor != kPayForDiamond) return;
        if (group == "GoldShop" || group == "PropShop") {
            reply({event, nullptr});
        } else if (group == "LobbyBuy" || group == "GameBuy") {
            reply({event, &item});
        }
    } else if (event == kEventBySMS) {
        JUtility::SmsPay(JUtility::parseInt(g_pszUserID), item.nPrice, item.nPayFor, itemId,
                         m_nExtra);
    } else if (event == kEventBySDK) {
        JUtility::UserRecharge(g_pszUserID, g_pszUserAccount, item.nPrice, item.nPayFor, itemId,
                               m_nExtra);
    }
}

// A non-null result is always a BaseScene, which is why the callers use their casts unchecked.
engine::Node* GamePayment::resultTarget() const {
    if (!ResultScreenRunning()) return nullptr;
    engine::Node* target = listener();
    if (dynamic_cast<BaseScene*>(target) == nullptr) {
        // No payment of ours under way: the screen showing hears it.
        target = HostEntryPoints::runningMainLayer(engine::Director::instance().runningSceneTag());
    }
    return dynamic_cast<BaseScene*>(target) != nullptr ? target : nullptr;
}

void GamePayment::onPaymentResultEvent(const int nKindA, const int nKindB, const int nStatus,
                                       const char* const pszResult) {
    engine::Node* const target = resultTarget();
    if (target == nullptr) {
        base::Log::Info("payment: result %d dropped, no lobby or table running", nStatus);
        return;
    }
    dynamic_cast<BaseScene*>(target)->onEventPaymentResult(nKindA, nKindB, nStatus,
                                                           pszResult != nullptr ? pszResult : "");
}

void GamePayment::onSDKQuitAccountEvent(const int nValue) {
    engine::Node* const target = resultTarget();
    if (target == nullptr) return;
    dynamic_cast<BaseScene*>(target)->onSDKQuitAccountEvent(nValue);
}

// After this a host result goes to the running lobby or table. The limits are kept.
void GamePayment::doRelease() {
    m_listener.reset();
    m_callback = nullptr;
    m_item.reset();
    m_nExtra = 0;
    m_strGroup.clear();
}
