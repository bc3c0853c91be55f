#pragma once
// The coin shower after a purchase or a reward: a full-screen layer that
// swallows every touch while coins rain from the top, land, bounce once and
// vanish. Batches of 8 to 15 coins start at once and then every 0.04 s, 11 in
// all; each coin falls from y 800 to 0 in 0.8 s, spins through its seven
// frames while it bounces up by 150 to 299 points in 0.8 s and falls back in
// 0.85 s, and is removed on the second landing. When the last coin has gone
// the callback runs and the layer removes itself.

#include <functional>
#include <memory>

#include "Engine/Layer.h"

class CoinFallingLayer : public engine::Layer {
public:
    static constexpr const char* kCoinFrame = "res/public/Ani-CoinFalling/%d.png";
    static constexpr int kFrames = 7;
    static constexpr int kBatches = 11;  // the first and ten more
    static constexpr float kBatchInterval = 0.04f;
    static constexpr float kFallSeconds = 0.8f;
    static constexpr float kBounceUpSeconds = 0.8f;
    static constexpr float kBounceDownSeconds = 0.85f;
    static constexpr float kFrameSeconds = 0.1f;

    // Starts the shower on a new layer; `done` (may be empty) runs when it ends.
    static std::shared_ptr<CoinFallingLayer> create(std::function<void()> done);
    // The same, added to the parent above its other children.
    static CoinFallingLayer* show(engine::Node* parent, std::function<void()> done = {});

    CoinFallingLayer();
    const char* kind() const override { return "CoinFallingLayer"; }
    int coinsFalling() const { return m_nFalling; }
    int batchesStarted() const { return m_nBatches; }

private:
    void addBatch();
    void addCoin();
    void coinGone();

    std::function<void()> m_done;
    int m_nFalling = 0;
    int m_nBatches = 0;
    bool m_bFinished = false;
};
