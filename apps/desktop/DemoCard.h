#pragma once
// A large card of the demonstration hand, drawn from the frames of the card
// sheet: the back for card 0, else the front with its digit, suit and court
// pictures. 197 x 268, anchored at its bottom left. Raised and lowered by
// 20 pixels in 0.1 s; greyed while a touch passes over it.

#include <cstdint>
#include <memory>

#include "Engine/Node.h"

namespace desktop {

class DemoCard : public engine::Node {
public:
    static constexpr engine::Size kSize{197, 268};
    static constexpr float kRaise = 20;
    static constexpr float kMoveTime = 0.1f;
    static constexpr engine::Color3 kGray{126, 126, 126};

    static std::shared_ptr<DemoCard> create(uint8_t card);
    DemoCard() = default;
    const char* kind() const override { return "DemoCard"; }

    uint8_t card() const { return m_card; }
    bool isRaised() const { return m_raised; }
    // The resting place; raising moves the card above it.
    void place(float x, float y);
    engine::Vec2 restingPlace() const { return m_rest; }
    void raise();
    void lower();
    void setGray(bool gray);
    bool isGray() const { return color() == kGray; }

private:
    void build();
    void moveTo(float y);

    uint8_t m_card = 0;
    bool m_raised = false;
    engine::Vec2 m_rest;
};

}  // namespace desktop
