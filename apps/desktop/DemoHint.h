#pragma once
// Asks the card rules for a hint against the current turn (the demonstration
// table always leads, so the turn is empty) and hands back the cards to raise.
// Each call moves on to the next hint; a new hand starts over.

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

class DemoHint {
public:
    // The cards to raise; empty when the rules offer nothing. why says what happened.
    std::vector<uint8_t> next(const std::vector<uint8_t>& hand, std::string* why);
    void reset() { m_asked = 0; }

private:
    int m_asked = 0;
};

}  // namespace desktop
