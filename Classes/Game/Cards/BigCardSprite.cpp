/*
 * Moves a large card between its rest position and a raised one. Both moves share one tag and aim
 * at points derived from m_rest, so a new move replaces the old and repeated calls do not add up.
 */
#include "Game/Cards/BigCardSprite.h"

#include "Engine/Actions.h"
#include "Engine/Sprite.h"

namespace {
constexpr int kMoveTag = 701;
}

std::shared_ptr<BigCardSprite> BigCardSprite::create(const uint8_t cbCard, const uint8_t cbWild) {
    auto card = std::make_shared<BigCardSprite>();
    card->setSize(kSize);
    card->setAnchor({0.5f, 0.5f});
    card->build(cbCard, cbWild, true);
    return card;
}

void BigCardSprite::setRestPosition(const engine::Vec2 p) {
    stopActionByTag(kMoveTag);
    m_rest = p;
    setPosition(p);
}

// The state changes at once, before the move has run, so isUp() is right straight away. toNormal()
// also clears the grey of a swipe.
void BigCardSprite::toUp() {
    toNormal();
    m_nState = STATE_UP;
    stopActionByTag(kMoveTag);
    runAction(engine::act::moveTo(kMoveTime, {m_rest.x, m_rest.y + kRaise}), kMoveTag);
}

void BigCardSprite::toDown() {
    toNormal();
    m_nState = STATE_DOWN;
    stopActionByTag(kMoveTag);
    runAction(engine::act::moveTo(kMoveTime, m_rest), kMoveTag);
}

// Follows the raised position and the anchor, but not the scale. The right and top edges are
// excluded, so a point where two strips meet hits one card.
bool BigCardSprite::containsTouchLocation(const engine::Vec2 p, const float width) const {
    const engine::Vec2 at = position();
    const float left = at.x - anchor().x * kSize.width;
    const float bottom = at.y - anchor().y * kSize.height;
    return p.x >= left && p.x < left + width && p.y >= bottom && p.y < bottom + kSize.height;
}

void BigCardSprite::addLordMark(const float scale) {
    auto mark = engine::Sprite::create("bCardCorner.png");
    mark->setName("lordMark");
    mark->setPosition(139, 195);
    mark->setScale(scale);
    addChild(mark);
}
