/*
 * Redraws the bottom cards from scratch on each push and lets move actions slide them into place.
 * The old sprites go first, so an out-of-range count or a null array leaves the layer empty.
 * bFromCentre is tested before bSqueeze and wins when both are set.
 */
#include "Game/Cards/BackCardLayer.h"

#include "Engine/Actions.h"
#include "Game/Cards/SmallCardSprite.h"

std::shared_ptr<BackCardLayer> BackCardLayer::create() {
    auto layer = std::make_shared<BackCardLayer>();
    layer->setSize(kSize);
    layer->setAnchor({0, 0});
    layer->setName("BackCardLayer");
    return layer;
}

void BackCardLayer::pushBackCard(const uint8_t cbCards[], const uint8_t cbCount,
                                 const uint8_t cbWild, const bool bFromCentre,
                                 const bool bSqueeze) {
    resetInterface();
    if (cbCards == nullptr || cbCount < 1 || cbCount > 3) return;
    const float w = kSize.width, h = kSize.height / 2;
    // Without a wild card the centres are 39.5, 87.5 and 135.5, a row centred in 175. With one the
    // row starts at 30 and squeezes to 30, 55 and 80, leaving room for the wild card at 146.
    const float x0 = cbWild == 0 ? w / 2 - 48 : 30;
    for (int i = 0; i < cbCount; ++i) {
        auto card = SmallCardSprite::create(cbCards[i], cbWild);
        const float normal = x0 + i * kStep;
        if (bFromCentre) {
            card->setPosition(w / 2, h);
            card->runAction(engine::act::moveTo(kMoveTime, {normal, h}));
        } else if (bSqueeze) {
            card->setPosition(normal, h);
            card->runAction(engine::act::moveTo(kMoveTime, {x0 + i * kWildStep, h}));
        } else {
            card->setPosition(cbWild == 0 ? normal : x0 + i * kWildStep, h);
        }
        addChild(card);
    }
    if (cbWild != 0) {
        auto wild = SmallCardSprite::create(cbWild, cbWild);
        wild->setName("wildCard");
        wild->setPosition(w - 29, h);
        addChild(wild);
    }
}

void BackCardLayer::resetInterface() {
    removeAllChildren();
}
