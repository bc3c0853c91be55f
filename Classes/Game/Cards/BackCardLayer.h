#pragma once
// The three bottom cards (175 x 66 at (555, 725)): small cards, face down
// until the landlord takes them; in a wild-card hand they squeeze together
// and the wild card stands at their right.

#include <cstdint>
#include <memory>

#include "Engine/Node.h"

class BackCardLayer : public engine::Node {
public:
    static constexpr engine::Size kSize{175, 66};
    static constexpr float kStep = 48;
    static constexpr float kWildStep = 25;
    static constexpr float kMoveTime = 0.3f;

    static std::shared_ptr<BackCardLayer> create();
    const char* kind() const override { return "BackCardLayer"; }

    // Counts outside 1-3 clear the layer.
    void pushBackCard(const uint8_t cbCards[], uint8_t cbCount, uint8_t cbWild, bool bFromCentre,
                      bool bSqueeze);
    void resetInterface();
};
