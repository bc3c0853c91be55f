#pragma once
// One offer of the exchange shop: the goods' picture and name, the stock
// left, a badge, the price in colour eggs or phone-fee tickets and the
// exchange button, which is disabled while the player cannot pay or nothing
// is left. The card keeps its own copy of the offer.

#include <functional>
#include <memory>

#include "Engine/Node.h"
#include "Hall/Web/WebRecords.h"

class ExchangeItemLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "layout/ExchangeItemLayer.json";
    static constexpr engine::Size kSize{330, 245};
    static constexpr int kNeedColorEgg = 261;
    static constexpr int kNeedPhoneTicket = 260;
    static constexpr const char* kBadgeHot = "res/Hall/exchange/exchangeIcon1.png";
    static constexpr const char* kBadgeTop = "res/Hall/shop/topIcon1.png";
    static constexpr const char* kBadgeAffordable = "res/Hall/exchange/exchangeIcon2.png";
    static constexpr const char* kButtonOff = "res/Hall/exchange/menuExExchange3.png";

    using Callback = std::function<void(ExchangeItemLayer& card, const ExchangePropInfo& offer)>;

    static std::shared_ptr<ExchangeItemLayer> create();
    const char* kind() const override { return "ExchangeItemLayer"; }

    void setPropData(const ExchangePropInfo& offer);
    void setStore(int nStore);
    // setPropData again with the card's own offer (after the treasure changed).
    void updateUI() { setPropData(m_offer); }
    void setCallbackFuncND(Callback callback) { m_callback = std::move(callback); }

    const ExchangePropInfo& offer() const { return m_offer; }
    bool canExchange() const;
    engine::Node* root() const { return m_root.get(); }

private:
    void report();

    engine::NodePtr m_root;
    ExchangePropInfo m_offer;
    Callback m_callback;
};
