#pragma once
// The large card (197 x 268, anchored at its centre): a card byte, 0 for a
// back. It can be raised and lowered by 20 pixels and greyed.

#include "Game/Cards/CardSprite.h"

class BigCardSprite : public CardSprite {
public:
    static constexpr engine::Size kSize{197, 268};
    static constexpr float kRaise = 20;
    static constexpr float kMoveTime = 0.1f;
    enum State { STATE_NEW = 0, STATE_UP = 1, STATE_DOWN = 2 };

    static std::shared_ptr<BigCardSprite> create(uint8_t cbCard, uint8_t cbWild);
    const char* kind() const override { return "BigCardSprite"; }

    // Where the card rests; raising moves it 20 pixels above.
    void setRestPosition(engine::Vec2 p);
    engine::Vec2 restPosition() const { return m_rest; }
    void toUp();
    void toDown();
    int state() const { return m_nState; }
    bool isUp() const { return m_nState == STATE_UP; }
    // The touch lies in the rectangle from the card's position, width wide and
    // 268 high, in the parent's space.
    bool containsTouchLocation(engine::Vec2 parentPoint, float width) const;
    // The landlord mark on the card's corner.
    void addLordMark(float scale = 1);

private:
    engine::Vec2 m_rest;
    int m_nState = STATE_NEW;
};
