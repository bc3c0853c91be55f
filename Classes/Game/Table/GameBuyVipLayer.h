#pragma once
// The VIP purchase dialog opened from a seat's VIP button: join for a player
// who is not a VIP, renew (with the end date) for one who is. Both start the
// same purchase through the table scene. Swallows touches.

#include <memory>

#include "Engine/Layer.h"

class ITableSceneLink;

class GameBuyVipLayer : public engine::Layer {
public:
    static constexpr const char* kLayout = "layout/GameBuyVip.json";
    static constexpr int kTag = 2001;
    static constexpr int kZOrder = 10;

    static std::shared_ptr<GameBuyVipLayer> create(ITableSceneLink* pScene);
    const char* kind() const override { return "GameBuyVipLayer"; }

private:
    bool build();
    ITableSceneLink* m_pScene = nullptr;
};
