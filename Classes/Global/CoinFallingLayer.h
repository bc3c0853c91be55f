#pragma once
// The coin shower after a purchase or a reward: eleven batches of 8 to 15
// coins, 0.04 s apart, fall from the top of the screen in 0.8 s, bounce once
// while spinning and land again; when the last coin has landed the callback
// runs and the layer removes itself. It takes every touch while it runs.

#include <functional>
#include <memory>

#include "Engine/Layer.h"

class CoinFallingLayer : public engine::Layer {
public:
    static constexpr const char* kCoinFrame = "res/public/Ani-CoinFalling/%d.png";
    static constexpr int kCoinFrames = 7;
    static constexpr int kExtraBatches = 10;
    static constexpr float kBatchInterval = 0.04f;
    static constexpr float kFallSeconds = 0.8f;
    static constexpr float kBounceUpSeconds = 0.8f;
    static constexpr float kBounceDownSeconds = 0.85f;
    static constexpr float kSpinFrame = 0.1f;

    // The target is held weakly: the callback is skipped when it is gone.
    static std::shared_ptr<CoinFallingLayer> create(engine::Node* target,
                                                    std::function<void()> callback);
    CoinFallingLayer() = default;
    const char* kind() const override { return "CoinFallingLayer"; }

    int coinsFalling() const { return m_nCoins; }

private:
    void start();
    void addBatch();
    void landed(engine::Node* coin);

    std::weak_ptr<engine::Node> m_target;
    bool m_bHasTarget = false;
    std::function<void()> m_callback;
    int m_nCoins = 0;
    bool m_bDone = false;
};
