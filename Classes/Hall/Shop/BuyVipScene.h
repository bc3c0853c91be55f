#pragma once
// The VIP purchase dialog: "join" for a player who is not a VIP, "renew" with
// the end date for one who is; both pay for "LobbyBuy-Vip" through the lobby.
// A sliding dialog (tag 2001) that the lobby closes after a paid VIP.

#include <memory>

#include "Global/EffectLayer.h"

class LobbyScene;

class BuyVipScene : public EffectLayer {
public:
    static constexpr const char* kLayout = "layout/BuyVipScene.json";
    static constexpr int kTag = 2001;
    static constexpr int kDimAlpha = 100;
    static constexpr size_t kDateChars = 16;

    static std::shared_ptr<BuyVipScene> create(LobbyScene* listener);
    BuyVipScene();
    const char* kind() const override { return "BuyVipScene"; }

    void clickBuy();
    engine::Node* root() const { return m_root.get(); }

private:
    void bind();

    LobbyScene* m_pListener = nullptr;
    engine::NodePtr m_root;
};
