#pragma once
// One item card of the shop: name, picture, description, what comes with it,
// its price (in money or diamonds) and its corner badge. The card's buy button
// calls back at once; a tap elsewhere on the card calls back too, unless the
// finger moved 20 points or more in either direction (the player was turning
// the page). A tap counts only while the card's page view is showing; the
// card never swallows a touch, so the page view still turns.

#include <functional>
#include <memory>
#include <type_traits>

#include "Engine/Node.h"
#include "Global/ConfigRecords.h"

class ShopItemLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "layout/ShopItemLayer.json";
    static constexpr int kMaxTapMove = 19;  // whole points, each direction
    static constexpr float kMoneyTextX = 160;

    using Callback = std::function<void(ShopItemLayer& card, const ShopPropInfo& item)>;

    static std::shared_ptr<ShopItemLayer> create();
    ShopItemLayer();
    const char* kind() const override { return "ShopItemLayer"; }

    void setShopItemData(const ShopPropInfo& item);
    const ShopPropInfo& item() const { return m_item; }
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    template <typename T>
    void setCallbackFuncND(T* target, void (T::*callback)(engine::Node*, const ShopPropInfo*)) {
        std::weak_ptr<engine::Node> life;
        if constexpr (std::is_base_of_v<engine::Node, T>) life = target->weak_from_this();
        const bool tied = !life.expired();
        m_callback = [target, callback, life, tied](ShopItemLayer& card, const ShopPropInfo& item) {
            if (tied && life.expired()) return;
            (target->*callback)(&card, &item);
        };
    }

    engine::Node* root() const { return m_root.get(); }

private:
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    void choose();

    engine::NodePtr m_root;
    ShopPropInfo m_item;
    Callback m_callback;
    bool m_bPressed = false;
    engine::Vec2 m_start;
};
