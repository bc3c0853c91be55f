#pragma once
// The hint of the demonstration table, as the table's hint button gives it,
// on the client's rules object: the first press raises the least lead of the
// hand; each further press the least play that beats the previous hint, and
// after the biggest it starts over. A new hand (or a play) starts over as well.
// Substitutes are raised as the cards held. A swipe over five or more cards
// that make no play, or a straight, raises the longest straight among them
// (or the longer one already raised).

#include <cstdint>
#include <string>
#include <vector>

#include "Logic/CClientLogic.h"

namespace desktop {

class DemoHint {
public:
    // The cards of the hand to raise; empty when the rules offer nothing. why says what happened.
    std::vector<uint8_t> next(const std::vector<uint8_t>& hand, std::string* why);
    // The last hint: the play as sent and the same cards as held.
    const tagPromCardResult* last() const { return m_have ? &m_last : nullptr; }
    void reset() { m_have = false; }
    // Whether the cards make a lead the rules accept.
    bool isLegalLead(const std::vector<uint8_t>& cards) const;
    // After a swipe: the straight to raise in place of flipping the swept cards, or empty
    // when the swept cards are to be flipped.
    std::vector<uint8_t> swipeLine(const std::vector<uint8_t>& swept,
                                   const std::vector<uint8_t>& raised) const;

    CClientLogic& logic() { return m_logic; }

private:
    static constexpr size_t kMinLine = 5;

    tagPromCardResult longestLine(const std::vector<uint8_t>& cards) const;

    CClientLogic m_logic;
    tagPromCardResult m_last{};
    bool m_have = false;
};

}  // namespace desktop
