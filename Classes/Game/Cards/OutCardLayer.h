#pragma once
// The cards a seat has just played: large cards at half scale, 28.5 pixels
// apart, at half the layer's height; left seat from the left, right seat to
// the right, own seat centred.

#include <cstdint>
#include <memory>

#include "Engine/Node.h"

class OutCardLayer : public engine::Node {
public:
    static constexpr float kStep = 28.5f;
    static constexpr float kScale = 0.5f;
    static constexpr float kHalfCard = 49;  // half a card's width at half scale, rounded
    enum Seat { SEAT_LEFT = 0, SEAT_OWN = 1, SEAT_RIGHT = 2 };

    static std::shared_ptr<OutCardLayer> create(int nSeat);
    const char* kind() const override { return "OutCardLayer"; }

    // Shows a play; counts outside 1-20 clear the layer. The type is not drawn.
    void pushOutCard(const uint8_t cbCards[], uint8_t cbCount, uint8_t cbWild, bool bLord,
                     uint8_t cbType);
    void resetInterface();
    int seat() const { return m_nSeat; }
    size_t cardCount() const { return children().size(); }
    // The first card's centre x for a count.
    float firstX(uint8_t cbCount) const;

private:
    int m_nSeat = SEAT_OWN;
};
