#include "Global/CoinFallingLayer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Actions.h"
#include "Engine/Director.h"
#include "Engine/Sprite.h"

namespace {

constexpr int kZOrder = 1000;

std::string CoinFrame(const int n) {
    char name[64];
    std::snprintf(name, sizeof name, CoinFallingLayer::kCoinFrame, n);
    return name;
}

// The seven frames starting from `first`, wrapping round.
std::vector<std::string> SpinFrames(const int first) {
    std::vector<std::string> frames;
    for (int i = 0; i < CoinFallingLayer::kFrames; ++i)
        frames.push_back(CoinFrame((first + i) % CoinFallingLayer::kFrames));
    return frames;
}

}  // namespace

std::shared_ptr<CoinFallingLayer> CoinFallingLayer::create(std::function<void()> done) {
    auto layer = std::make_shared<CoinFallingLayer>();
    layer->m_done = std::move(done);
    layer->addBatch();
    // The other batches follow on the layer's own timer.
    layer->schedule(
        "coinBatches", kBatchInterval, [raw = layer.get()](float) { raw->addBatch(); },
        kBatches - 1);
    return layer;
}

CoinFallingLayer* CoinFallingLayer::show(engine::Node* const parent, std::function<void()> done) {
    if (parent == nullptr) return nullptr;
    auto layer = create(std::move(done));
    parent->addChild(layer, kZOrder);
    return layer.get();
}

CoinFallingLayer::CoinFallingLayer() {
    setBlocksTouches(true);
}

void CoinFallingLayer::addBatch() {
    ++m_nBatches;
    const int coins = 8 + static_cast<int>(lrand48() % 8);
    for (int i = 0; i < coins; ++i) addCoin();
}

void CoinFallingLayer::addCoin() {
    const int frame = static_cast<int>(lrand48() % kFrames);
    auto coin = engine::Sprite::create(CoinFrame(frame));
    const float x = static_cast<float>(lrand48() % 1280);
    const float height = engine::Director::kDesignSize.height;
    coin->setPosition(x, height);
    addChild(coin);
    ++m_nFalling;
    const float bounce = 150 + static_cast<float>(lrand48() % 150);
    engine::Sprite* const raw = coin.get();
    coin->runAction(engine::act::sequence({
        engine::act::moveTo(kFallSeconds, {x, 0}),
        engine::act::call([raw, frame] {
            raw->runAction(engine::act::animate(SpinFrames(frame), kFrameSeconds, 0));
        }),
        engine::act::easeExpOut(engine::act::moveBy(kBounceUpSeconds, {0, bounce})),
        engine::act::easeExpIn(engine::act::moveBy(kBounceDownSeconds, {0, -bounce})),
        engine::act::call([this] { coinGone(); }),
        engine::act::removeSelf(),
    }));
}

void CoinFallingLayer::coinGone() {
    --m_nFalling;
    if (m_nFalling > 0 || m_nBatches < kBatches || m_bFinished) return;
    m_bFinished = true;
    std::function<void()> done = std::move(m_done);
    runAction(engine::act::removeSelf());
    if (done) done();
}
