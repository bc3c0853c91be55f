#include "DemoHint.h"

namespace desktop {

std::vector<uint8_t> DemoHint::next(const std::vector<uint8_t>& hand, std::string* why) {
    if (hand.empty() || hand.size() > MAX_CARD_COUNT) {
        if (why != nullptr) *why = "没有可提示的牌";
        return {};
    }
    const auto count = static_cast<BYTE>(hand.size());
    tagOutCardResult found{};
    bool ok = m_have && m_logic.SearchOutCard(hand.data(), count, &m_last, &found);
    if (!ok) ok = m_logic.SearchOutCard(hand.data(), count, nullptr, 0, TYPE_INVALID, &found);
    if (!ok || found.cbCardCount == 0 || found.cbCardCount > MAX_CARD_COUNT) {
        m_have = false;
        if (why != nullptr) *why = "没有可提示的牌";
        return {};
    }
    m_last = found;
    m_have = true;
    if (why != nullptr) why->clear();
    return std::vector<uint8_t>(found.cbResultCard, found.cbResultCard + found.cbCardCount);
}

bool DemoHint::isLegalLead(const std::vector<uint8_t>& cards) const {
    if (cards.empty() || cards.size() > MAX_CARD_COUNT) return false;
    return m_logic.VerdictOutCard(cards.data(), static_cast<BYTE>(cards.size()), nullptr, 0,
                                  TYPE_INVALID, nullptr);
}

}  // namespace desktop
