/*
 * Rebuilds the row of a seat's play, clearing the layer before the count is checked. firstX()
 * turns the seat into the first card's centre, and the others follow at a fixed step. cardCount()
 * counts the children, so nothing but cards should be added to the layer.
 */
#include "Game/Cards/OutCardLayer.h"

#include "Game/Cards/BigCardSprite.h"
#include "Server/CMD_Game.h"

std::shared_ptr<OutCardLayer> OutCardLayer::create(const int nSeat) {
    auto layer = std::make_shared<OutCardLayer>();
    layer->m_nSeat = nSeat;
    layer->setSize({nSeat == SEAT_OWN ? 800.0f : 640.0f, 135});
    layer->setName("OutCardLayer" + std::to_string(nSeat));
    // Left seat anchored at its left middle, right at its right middle, own at its centre.
    layer->setAnchor({nSeat == SEAT_LEFT ? 0.0f : nSeat == SEAT_RIGHT ? 1.0f : 0.5f, 0.5f});
    return layer;
}

// Five cards make a row of 4 * 28.5 + 98 = 212, so the right seat starts at 640 - 212 + 49 = 477
// and its last card ends at 640. Twenty cards take 639.5, which just fits a side seat.
float OutCardLayer::firstX(const uint8_t cbCount) const {
    const float row = (cbCount - 1) * kStep + 98;
    const float width = size().width;
    if (m_nSeat == SEAT_LEFT) return kHalfCard;
    if (m_nSeat == SEAT_RIGHT) return width - row + kHalfCard;
    return (width - row) / 2 + kHalfCard;
}

void OutCardLayer::pushOutCard(const uint8_t cbCards[], const uint8_t cbCount, const uint8_t cbWild,
                               const bool bLord, const uint8_t /*cbType*/) {
    resetInterface();
    if (cbCards == nullptr || cbCount < 1 || cbCount > LAND_MAX_COUNT) return;
    const float x0 = firstX(cbCount);
    for (int i = 0; i < cbCount; ++i) {
        auto card = BigCardSprite::create(cbCards[i], cbWild);
        card->setScale(kScale);
        card->setRestPosition({x0 + i * kStep, size().height / 2});
        if (bLord && i + 1 == cbCount) card->addLordMark();
        addChild(card);
    }
}

void OutCardLayer::resetInterface() {
    removeAllChildren();
}
