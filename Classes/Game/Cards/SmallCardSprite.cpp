/*
 * Builds a card from the small pictures, setting its size first because build() centres the face
 * by it.
 */
#include "Game/Cards/SmallCardSprite.h"

std::shared_ptr<SmallCardSprite> SmallCardSprite::create(const uint8_t cbCard,
                                                         const uint8_t cbWild) {
    auto card = std::make_shared<SmallCardSprite>();
    card->setSize(kSize);
    card->setAnchor({0.5f, 0.5f});
    card->build(cbCard, cbWild, false);
    return card;
}
