#pragma once
// The hint of the demonstration table, from the card rules: the first press
// raises the least lead of the hand; each further press the least play that
// beats the previous hint, and after the biggest it starts over. A new hand
// starts over as well.

#include <cstdint>
#include <string>
#include <vector>

#include "Logic/CLandLogic.h"

namespace desktop {

class DemoHint {
public:
    // The cards to raise; empty when the rules offer nothing. why says what happened.
    std::vector<uint8_t> next(const std::vector<uint8_t>& hand, std::string* why);
    void reset() { m_have = false; }
    // Whether the cards make a lead the rules accept.
    bool isLegalLead(const std::vector<uint8_t>& cards) const;

private:
    CLandLogic m_logic;
    tagOutCardResult m_last{};
    bool m_have = false;
};

}  // namespace desktop
