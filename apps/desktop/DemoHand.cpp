/*
 * Keeps a row of card views in step with a list of card bytes and turns touches into raised or
 * lowered cards. While a finger moves, the cards between the first and the latest one hit are
 * greyed; when it lifts, the grey cards are read back as the swept set. The swipe handler may
 * answer with cards to raise instead, otherwise the swept cards flip. The raised state lives in
 * the views alone, and raisedCards() collects it from them.
 */
#include "DemoHand.h"

#include <algorithm>

#include "Engine/Touch.h"

namespace desktop {

std::shared_ptr<DemoHand> DemoHand::create() {
    auto hand = std::make_shared<DemoHand>();
    hand->setSize(kSize);
    hand->listen();
    return hand;
}

float DemoHand::spacingFor(const size_t count) {
    if (count <= 1) return DemoCard::kSize.width;
    // Whole-pixel division, then the cap: 17 cards give 1083 / 16 = 67, while 12 cards give 98 and
    // are held to 96.
    return std::min(kMaxSpacing,
                    static_cast<float>(static_cast<int>(kRowWidth) / static_cast<int>(count - 1)));
}

float DemoHand::firstXFor(const size_t count) {
    if (count == 0) return 0;
    const int spacing = static_cast<int>(spacingFor(count));
    if (count == 1) return static_cast<float>(static_cast<int>(kRowWidth) / 2);
    // Centres the row's left edges within kRowWidth: for 17 cards, (67 * -16 + 1083) / 2 = 5.
    return static_cast<float>(
        (spacing * (1 - static_cast<int>(count)) + static_cast<int>(kRowWidth)) / 2);
}

void DemoHand::show(const std::vector<uint8_t>& cards) {
    // The old views are also children of this node, so they have to leave it before the list lets
    // go of them.
    for (const auto& view : m_views) view->removeFromParent();
    m_views.clear();
    m_cards.clear();
    m_first = m_last = -1;
    if (cards.empty() || cards.size() > kMaxCards) return;
    m_cards = cards;
    m_spacing = spacingFor(cards.size());
    const float x0 = firstXFor(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        auto view = DemoCard::create(cards[i]);
        view->place(x0 + static_cast<float>(i) * m_spacing, 0);
        addChild(view);
        m_views.push_back(view);
    }
}

DemoCard* DemoHand::cardAt(const size_t index) const {
    return index < m_views.size() ? m_views[index].get() : nullptr;
}

void DemoHand::raiseCards(const std::vector<uint8_t>& cards, const bool lowerFirst) {
    if (lowerFirst) {
        for (const auto& view : m_views)
            if (view->isRaised()) view->lower();
    }
    // Each entry raises the first lowered view of that card, so a card listed twice raises two
    // copies if the hand holds them.
    for (const uint8_t card : cards) {
        for (const auto& view : m_views) {
            if (view->card() == card && !view->isRaised()) {
                view->raise();
                break;
            }
        }
    }
    chosen();
}

void DemoHand::lowerAll() {
    for (const auto& view : m_views)
        if (view->isRaised()) view->lower();
    chosen();
}

std::vector<uint8_t> DemoHand::raisedCards() const {
    std::vector<uint8_t> out;
    for (const auto& view : m_views)
        if (view->isRaised()) out.push_back(view->card());
    return out;
}

int DemoHand::hit(const engine::Vec2 local) const {
    for (size_t i = 0; i < m_views.size(); ++i) {
        const bool last = i + 1 == m_views.size();
        const engine::Vec2 at = m_views[i]->position();
        // Neighbours overlap, so a card answers only on the strip left uncovered by the next one;
        // the last card answers over its full width.
        const float width = last ? DemoCard::kSize.width : m_spacing;
        if (local.x >= at.x && local.x < at.x + width && local.y >= at.y &&
            local.y < at.y + DemoCard::kSize.height)
            return static_cast<int>(i);
    }
    return -1;
}

void DemoHand::normalAll() {
    for (const auto& view : m_views) view->setGray(false);
}

void DemoHand::grayRange(const int from, const int to) {
    // Clearing first lets the range shrink when the finger turns back.
    normalAll();
    if (from < 0 || to < 0) return;
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        m_views[static_cast<size_t>(i)]->setGray(true);
}

void DemoHand::chosen() {
    if (m_onChoice) m_onChoice();
}

void DemoHand::listen() {
    auto listener = engine::TouchListener::make(
        [this](const engine::Touch& touch) {
            const engine::Vec2 local = touch.in(*this);
            if (local.y > kTouchTop || m_views.empty()) return false;
            m_first = m_last = -1;
            normalAll();
            // A touch that starts beside the cards is still accepted with m_first at -1; the first
            // card it reaches then becomes the start of the range.
            m_first = hit(local);
            grayRange(m_first, m_first);
            return true;
        },
        [this](const engine::Touch& touch) {
            const int under = hit(touch.in(*this));
            // Off the cards the last range stays grey, so lifting the finger there still acts on
            // it.
            if (under < 0) return;
            m_last = under;
            if (m_first < 0) m_first = under;
            grayRange(m_first, m_last);
        },
        [this](const engine::Touch&) {
            std::vector<uint8_t> swept;
            for (const auto& view : m_views)
                if (view->isGray()) swept.push_back(view->card());
            const std::vector<uint8_t> line = m_onSwipe ? m_onSwipe(swept) : std::vector<uint8_t>{};
            if (!line.empty()) {
                normalAll();
                m_first = m_last = -1;
                // raiseCards() reports the choice itself, hence the return before chosen() below.
                raiseCards(line, true);
                return;
            }
            bool any = false;
            for (const auto& view : m_views) {
                if (!view->isGray()) continue;
                any = true;
                if (view->isRaised())
                    view->lower();
                else
                    view->raise();
            }
            // A touch that greyed nothing puts the whole hand down.
            if (!any) {
                for (const auto& view : m_views)
                    if (view->isRaised()) view->lower();
            }
            m_first = m_last = -1;
            chosen();
        });
    listener->cancelled = [this](const engine::Touch&) {
        // A cancelled touch drops the grey but leaves raised cards as they are and reports no
        // choice.
        normalAll();
        m_first = m_last = -1;
    };
    listener->swallow = false;
    addTouchListener(listener);
}

}  // namespace desktop
