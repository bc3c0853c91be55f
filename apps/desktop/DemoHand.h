#pragma once
// The player's hand of the demonstration table: a row of large cards at the
// bottom of the screen that the player picks by touch. A tap flips one card
// (raised <-> lowered); a swipe greys the cards it passes over and flips them
// all when the finger lifts. Touches above kTouchTop are not the hand's.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DemoCard.h"
#include "Engine/Node.h"

namespace desktop {

class DemoHand : public engine::Node {
public:
    static constexpr engine::Size kSize{1280, 290};
    static constexpr float kTouchTop = 300;
    static constexpr float kRowWidth = 1083;  // first card's left to last card's left, at most
    static constexpr float kMaxSpacing = 96;
    static constexpr size_t kMaxCards = 20;

    static std::shared_ptr<DemoHand> create();
    DemoHand() = default;
    const char* kind() const override { return "DemoHand"; }

    // Told after every change of the raised cards.
    void setChoiceHandler(std::function<void()> fn) { m_onChoice = std::move(fn); }
    // Asked when a swipe ends, with the cards it passed over: the cards to raise in place of
    // flipping them, or empty to flip them.
    using SwipeFn = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& swept)>;
    void setSwipeHandler(SwipeFn fn) { m_onSwipe = std::move(fn); }

    // Lays the cards out left to right, all lowered. Counts outside 1-20 clear the hand.
    void show(const std::vector<uint8_t>& cards);
    const std::vector<uint8_t>& cards() const { return m_cards; }
    void raiseCards(const std::vector<uint8_t>& cards, bool lowerFirst);
    void lowerAll();
    std::vector<uint8_t> raisedCards() const;
    DemoCard* cardAt(size_t index) const;

    // Spacing between neighbouring cards and the first card's x for a count.
    static float spacingFor(size_t count);
    static float firstXFor(size_t count);

private:
    void listen();
    // The card under a point of the hand's space, -1 when none.
    int hit(engine::Vec2 local) const;
    void grayRange(int from, int to);
    void normalAll();
    void chosen();

    std::vector<uint8_t> m_cards;
    std::vector<std::shared_ptr<DemoCard>> m_views;
    float m_spacing = 0;
    int m_first = -1;
    int m_last = -1;
    std::function<void()> m_onChoice;
    SwipeFn m_onSwipe;
};

}  // namespace desktop
