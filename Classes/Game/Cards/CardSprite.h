#pragma once
// What the large and the small card share: a card byte drawn from the frames
// of the card sheet, a face with its parts, and the grey look.

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Node.h"
#include "Logic/CLandLogic.h"

inline constexpr const char* kCardSheet = "Game/sprGameCard.plist";
inline constexpr engine::Color3 kCardGray{126, 126, 126};

// Loads the card sheet once; false (logged) when it is missing.
bool LoadCardSheet();

class CardSprite : public engine::Node {
public:
    uint8_t card() const { return m_cbCard; }
    uint8_t wildCard() const { return m_cbWild; }
    void toGray();
    void toNormal();
    bool isGray() const;
    engine::Node* face() const { return m_pFace; }

protected:
    // Builds the face and its parts; big selects the large pictures.
    void build(uint8_t cbCard, uint8_t cbWild, bool bBig);
    void addPart(const std::string& frame, float x, float y);

    uint8_t m_cbCard = 0;
    uint8_t m_cbWild = 0;
    CLandLogic m_Logic;
    engine::Node* m_pFace = nullptr;
};
