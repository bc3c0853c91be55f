#pragma once
// The small card (48 x 66, anchored at its centre), for the bottom cards.

#include "Game/Cards/CardSprite.h"

class SmallCardSprite : public CardSprite {
public:
    static constexpr engine::Size kSize{48, 66};
    static std::shared_ptr<SmallCardSprite> create(uint8_t cbCard, uint8_t cbWild);
    const char* kind() const override { return "SmallCardSprite"; }
};
