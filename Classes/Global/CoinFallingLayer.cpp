/*
 * Runs a shower of coin sprites that counts itself down. The first batch falls at once and a
 * schedule adds the rest; each coin carries its own action sequence, whose last step reports the
 * landing. The coin counter and the state of the schedule together decide when the shower is over,
 * and then the callback runs and the layer removes itself.
 */
#include "Global/CoinFallingLayer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Actions.h"
#include "Engine/Sprite.h"

namespace {

std::string CoinFrame(const int n) {
    char name[64];
    std::snprintf(name, sizeof name, CoinFallingLayer::kCoinFrame, n);
    return name;
}

}  // namespace

std::shared_ptr<CoinFallingLayer> CoinFallingLayer::create(engine::Node* const target,
                                                           std::function<void()> callback) {
    auto layer = std::make_shared<CoinFallingLayer>();
    if (target != nullptr) {
        layer->m_target = target->weak_from_this();
        // An empty weak pointer alone could mean no target or a lost one; only a lost one skips
        // the callback.
        layer->m_bHasTarget = true;
    }
    layer->m_callback = std::move(callback);
    layer->start();
    return layer;
}

void CoinFallingLayer::start() {
    setName("CoinFallingLayer");
    setBlocksTouches(true);
    addBatch();
    schedule(
        "batches", kBatchInterval, [this](float) { addBatch(); }, kExtraBatches);
}

void CoinFallingLayer::addBatch() {
    const int count = 8 + static_cast<int>(lrand48() % 8);
    for (int i = 0; i < count; ++i) {
        const int first = static_cast<int>(lrand48() % kCoinFrames);
        auto coin = engine::Sprite::create(CoinFrame(first));
        const float x = static_cast<float>(lrand48() % 1280);
        coin->setPosition(x, 800);
        std::vector<std::string> spin;
        // The spin starts at the coin's own frame and wraps round: from 5 the order is 5, 6, 0, 1,
        // 2, 3, 4.
        for (int f = 0; f < kCoinFrames; ++f) spin.push_back(CoinFrame((first + f) % kCoinFrames));
        const float bounce = 150.0f + static_cast<float>(lrand48() % 150);
        engine::Node* const raw = coin.get();
        coin->runAction(engine::act::sequence({
            engine::act::moveTo(kFallSeconds, {x, 0}),
            engine::act::call(
                [raw, spin] { raw->runAction(engine::act::animate(spin, kSpinFrame, 0)); }),
            engine::act::moveBy(kBounceUpSeconds, {0, bounce}),
            engine::act::moveBy(kBounceDownSeconds, {0, -bounce}),
            engine::act::call([this, raw] { landed(raw); }),
        }));
        ++m_nCoins;
        addChild(coin);
    }
}

void CoinFallingLayer::landed(engine::Node* const coin) {
    // Gone once it has landed the second time (removed after this step of its actions).
    coin->stopAllActions();
    coin->setVisible(false);
    coin->runAction(engine::act::removeSelf());
    --m_nCoins;
    if (m_nCoins > 0 || isScheduled("batches") || m_bDone) return;
    m_bDone = true;
    // The callback may release the layer elsewhere; this reference keeps it alive for the removal
    // below.
    const auto keep = shared();
    if (m_callback && (!m_bHasTarget || !m_target.expired())) m_callback();
    runAction(engine::act::removeSelf());
}
