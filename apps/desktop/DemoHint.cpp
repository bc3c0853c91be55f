/*
 * Answers the hint button, the play check and the end of a swipe by asking the rules object.
 * next() carries state between calls: the last hint is kept as the play to beat, so reset() has to
 * be called whenever the hand changes. The other queries leave that state alone.
 */
#include "DemoHint.h"

#include <cstring>

namespace desktop {

std::vector<uint8_t> DemoHint::next(const std::vector<uint8_t>& hand, std::string* why) {
    if (hand.empty() || hand.size() > MAX_CARD_COUNT) {
        m_have = false;
        if (why != nullptr) *why = "没有可提示的牌";
        return {};
    }
    const auto count = static_cast<BYTE>(hand.size());
    tagOutCardResult found{};
    bool ok = false;
    if (m_have) {
        tagOutCardResult previous{};
        previous.cbCardType = m_last.cbCardType;
        previous.cbCardCount = m_last.cbCardCount;
        // The play to beat is passed as sent, with substitutes already standing for other cards,
        // not as the cards held.
        std::memcpy(previous.cbResultCard, m_last.cbCardData, m_last.cbCardCount);
        ok = m_logic.SearchOutCard(hand.data(), count, &previous, &found);
    }
    // Nothing beats the last hint (or there is none): the least lead, so it starts over.
    if (!ok) ok = m_logic.SearchOutCard(hand.data(), count, nullptr, 0, TYPE_INVALID, &found);
    // The count is checked before it sets the length of the copy below.
    if (!ok || found.cbCardCount == 0 || found.cbCardCount > MAX_CARD_COUNT) {
        m_have = false;
        if (why != nullptr) *why = "没有可提示的牌";
        return {};
    }
    m_last = tagPromCardResult{};
    m_last.cbCardType = found.cbCardType;
    m_last.cbCardCount = found.cbCardCount;
    std::memcpy(m_last.cbCardData, found.cbResultCard, found.cbCardCount);
    // Translates the play back into the cards held; these are returned, because the hand finds its
    // views by those bytes.
    m_logic.GetOriginalCard(found.cbResultCard, found.cbCardCount, m_last.cbHandCardData);
    m_have = true;
    if (why != nullptr) why->clear();
    return std::vector<uint8_t>(m_last.cbHandCardData, m_last.cbHandCardData + m_last.cbCardCount);
}

bool DemoHint::isLegalLead(const std::vector<uint8_t>& cards) const {
    if (cards.empty() || cards.size() > MAX_CARD_COUNT) return false;
    return m_logic.VerdictOutCard(cards.data(), static_cast<BYTE>(cards.size()), nullptr, 0,
                                  TYPE_INVALID, nullptr);
}

tagPromCardResult DemoHint::longestLine(const std::vector<uint8_t>& cards) const {
    tagPromCardResult line{};
    // Too few or too many cards give a zeroed result, whose count of 0 loses every comparison in
    // swipeLine().
    if (cards.size() < kMinLine || cards.size() > MAX_CARD_COUNT) return line;
    m_logic.GetMaxLenSingleLineCard(line, cards.data(), static_cast<BYTE>(cards.size()));
    if (line.cbCardCount > MAX_CARD_COUNT) line = tagPromCardResult{};
    return line;
}

std::vector<uint8_t> DemoHint::swipeLine(const std::vector<uint8_t>& swept,
                                         const std::vector<uint8_t>& raised) const {
    if (swept.size() < kMinLine || swept.size() > MAX_CARD_COUNT) return {};
    const BYTE type = m_logic.GetCardType(swept.data(), static_cast<BYTE>(swept.size()), nullptr);
    // A play of another type is flipped as swept; only no play at all or a straight goes on.
    if (type != TYPE_INVALID && type != TYPE_SINGLE_LINE) return {};
    const tagPromCardResult fromSwept = longestLine(swept);
    if (fromSwept.cbCardCount < kMinLine) return {};
    const tagPromCardResult fromRaised = longestLine(raised);
    // The raised straight wins only when strictly longer: 6 raised against 5 swept returns the
    // raised one, 5 against 5 the swept one.
    const tagPromCardResult& best =
        fromRaised.cbCardCount > fromSwept.cbCardCount ? fromRaised : fromSwept;
    return std::vector<uint8_t>(best.cbHandCardData, best.cbHandCardData + best.cbCardCount);
}

}  // namespace desktop
