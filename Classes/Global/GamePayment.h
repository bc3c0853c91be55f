#pragma once
// The payment flow: an item of a purchase list is confirmed in the game, paid
// by SMS or through the platform's payment (both by the host), or refused
// with an information dialog; the host's result comes back to the screen
// that started it.
//
// Groups: "LobbyBuy" (the lobby purchases), "GameBuy" (the in-game
// purchases), "DiamondShop" and "PropShop" (the shops), and "GoldShop" (the
// gold shop's items, so that one paid with money is found in its own list).
// An item's own group is its action text up to the first "-". Starting a
// payment plays no sound: the button that asked for it has. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Global/ConfigRecords.h"

namespace engine {
class Node;
}
class ConfirmBuyScene;
struct PayAnswer;

// What the listener's callback is given: an event text ("CPayClose",
// "CPayCantBuy", "CPayDiamond", "CPayNoDiamond"), or the item itself when a
// lobby or in-game purchase is to be paid in diamonds.
struct PaymentReply {
    std::string strEvent;
    const ShopPropInfo* pItem = nullptr;  // valid during the call
};

class GamePayment {
public:
    using Callback = std::function<void(engine::Node& listener, const PaymentReply& reply)>;

    static constexpr const char* kEventClose = "CPayClose";
    static constexpr const char* kEventNoDiamond = "CPayNoDiamond";
    static constexpr const char* kEventDiamond = "CPayDiamond";
    static constexpr const char* kEventCantBuy = "CPayCantBuy";
    static constexpr const char* kEventBySMS = "CPayBySMS";
    static constexpr const char* kEventBySDK = "CPayBySDK";
    static constexpr int kPayForDiamond = 2;
    static constexpr int kConfirmTag = 4002;
    static constexpr int kConfirmZOrder = 100;

    // The process-wide flow; made on first use with the payment limits of the
    // configuration.
    static GamePayment* getInstance();
    // Forgets the process-wide flow (tests; the next getInstance reads the
    // limits again).
    static void destroyInstance();

    // Starts paying for the item whose action is `item` in `group`; the
    // listener (a screen layer, held weakly) gets the callback's replies and,
    // if it is a BaseScene, the host's result. `nExtra` goes to the host as is.
    void init(engine::Node* listener, Callback callback, const std::string& group,
              const std::string& item, int nExtra);
    template <typename T>
    void init(T* listener, void (T::*callback)(engine::Node*, const PaymentReply*),
              const std::string& group, const std::string& item, const int nExtra) {
        init(
            listener,
            [listener, callback](engine::Node&, const PaymentReply& reply) {
                (listener->*callback)(listener, &reply);
            },
            group, item, nExtra);
    }

    void onPaymentTipLayerEvent(const std::string& event);
    // From the host: reaches the listener (else the running lobby or table)
    // when the lobby or the table is running.
    void onPaymentResultEvent(int nKindA, int nKindB, int nStatus, const char* pszResult);
    void onSDKQuitAccountEvent(int nValue);
    // Drops the listener, its callback and the item.
    void doRelease();

    // A limit below 1 means no limit.
    bool isSmsPayAllowed(int nPrice) const;
    bool isSdkPayAllowed(int nPrice) const;
    static std::string itemGroup(const ShopPropInfo& item);
    const std::optional<ShopPropInfo>& currentItem() const { return m_item; }
    engine::Node* listener() const;

    int _nMaxSMSCanPay = 0;
    int _nMaxSDKCanPay = 0;
    int _nMaxBankCanPay = 0;
    int _nMaxAlipayCanPay = 0;
    int _nMaxWechatCanPay = 0;
    int _nMaxTenpayCanPay = 0;

private:
    GamePayment();
    void showConfirm(bool bWithTip);
    void confirmCallback(ConfirmBuyScene& dialog, const PayAnswer* answer);
    void reply(const PaymentReply& reply);
    // The BaseScene a host result goes to, or null.
    engine::Node* resultTarget() const;

    std::weak_ptr<engine::Node> m_listener;
    Callback m_callback;
    int m_nExtra = 0;
    std::string m_strGroup;
    std::optional<ShopPropInfo> m_item;
};
