#pragma once
// The player's hand: a row of large cards at the bottom of the screen
// (1280 x 290), centred, chosen by touch. A tap flips one card; a swipe greys
// the cards it passes over and flips them all when the finger lifts. Touches
// above y = 300, and every touch under a trustee mode, are not the hand's.

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Node.h"
#include "Game/Cards/BigCardSprite.h"
#include "Game/Cards/IHandCardOwner.h"

class HandCardLayer : public engine::Node {
public:
    static constexpr engine::Size kSize{1280, 290};
    static constexpr float kTouchTop = 300;
    static constexpr int kRowWidth = 1083;
    static constexpr int kMaxSpacing = 96;
    static constexpr int kDealSpacing = 67;

    static std::shared_ptr<HandCardLayer> create(IHandCardOwner* pOwner);
    const char* kind() const override { return "HandCardLayer"; }

    // Redraws the hand; counts outside 1-20 clear it. While dealing the cards are backs.
    void pushHandCard(const uint8_t cbCards[], uint8_t cbCount, uint8_t cbWild, bool bLord,
                      bool bDealing);
    // Raises the cards with these bytes (lowering the others first when asked).
    void shootCardData(const uint8_t cbCards[], uint8_t cbCount, bool bLowerFirst);
    // The raised cards, left to right; returns their number.
    uint8_t getShootCardData(uint8_t cbOut[], uint8_t cbMax) const;
    void downAllCard();
    void grayAllCard();
    void normalAllCard();
    void resetAllData();
    void resetInterface();

    // Spacing and first card's x of the layout rule.
    static int spacingFor(int count, bool dealing);
    static int firstXFor(int count, bool dealing);

    size_t cardCount() const { return m_cards.size(); }
    BigCardSprite* cardAt(size_t index) const {
        return index < m_cards.size() ? m_cards[index].get() : nullptr;
    }
    int spacing() const { return m_nSpacing; }
    // The card under a point of the layer's space, -1 when none.
    int hitCard(engine::Vec2 local) const;
    // True when the layer takes a touch at this design point.
    bool acceptsTouch(engine::Vec2 world) const;

private:
    void listen();
    void grayRange(int from, int to);

    IHandCardOwner* m_pOwner = nullptr;
    std::vector<std::shared_ptr<BigCardSprite>> m_cards;
    int m_nSpacing = 0;
    int m_nFirst = -1;
    int m_nLast = -1;
};
