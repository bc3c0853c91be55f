/*
 * Lays out the hand and turns touches into raised cards. A touch greys the card under it, a drag
 * greys the range from the first to the latest card, and release flips whatever is grey, so the
 * grey look carries the selection between the touch callbacks. The raised state lives in the
 * cards, and the owner is told after it may have changed. Hit testing relies on m_nSpacing
 * matching the drawn row.
 */
#include "Game/Cards/HandCardLayer.h"

#include <algorithm>

#include "Game/Sound/TableSound.h"
#include "Server/CMD_Game.h"

std::shared_ptr<HandCardLayer> HandCardLayer::create(IHandCardOwner* const pOwner) {
    auto layer = std::make_shared<HandCardLayer>();
    layer->m_pOwner = pOwner;
    layer->setSize(kSize);
    layer->setAnchor({0, 0});
    layer->setName("HandCardLayer");
    layer->listen();
    return layer;
}

// Cards overlap more as the hand grows: 10 cards stand 96 apart, 17 stand 1083 / 16 = 67 apart and
// 20 stand 57 apart. 1083 plus one card's width of 197 makes the layer's 1280.
int HandCardLayer::spacingFor(const int count, const bool dealing) {
    if (count <= 1) return static_cast<int>(BigCardSprite::kSize.width);
    if (dealing) return kDealSpacing;
    return std::min(kMaxSpacing, kRowWidth / (count - 1));
}

// Halves what the row leaves of 1083: for 17 cards (67 * -16 + 1083) / 2 = 5, for 20 cards 0, for
// one card 541. Dealing starts at 0 with a fixed step, so cards already dealt keep their places as
// the count rises.
int HandCardLayer::firstXFor(const int count, const bool dealing) {
    if (dealing || count <= 0) return 0;
    return (spacingFor(count, false) * (1 - count) + kRowWidth) / 2;
}

void HandCardLayer::pushHandCard(const uint8_t cbCards[], const uint8_t cbCount,
                                 const uint8_t cbWild, const bool bLord, const bool bDealing) {
    resetInterface();
    if (cbCount < 1 || cbCount > LAND_MAX_COUNT || cbCards == nullptr) return;
    m_nSpacing = spacingFor(cbCount, bDealing);
    const int x0 = firstXFor(cbCount, bDealing);
    for (int i = 0; i < cbCount; ++i) {
        auto card = BigCardSprite::create(bDealing ? 0 : cbCards[i], cbWild);
        // Replaces the centre anchor, so that the rest position is the card's lower left corner,
        // as the layout counts it.
        card->setAnchor({0, 0});
        card->setRestPosition({static_cast<float>(x0 + i * m_nSpacing), 0});
        if (bLord && i + 1 == cbCount) card->addLordMark();
        addChild(card);
        m_cards.push_back(card);
    }
}

void HandCardLayer::shootCardData(const uint8_t cbCards[], const uint8_t cbCount,
                                  const bool bLowerFirst) {
    if (bLowerFirst) {
        for (const auto& card : m_cards)
            if (card->isUp()) card->toDown();
    }
    // Each byte raises one card that is still down. toUp() sets the state at once, so a byte
    // listed twice raises two equal cards if the hand has them; a byte not in the hand is skipped.
    for (int i = 0; cbCards != nullptr && i < cbCount && i < LAND_MAX_COUNT; ++i) {
        for (const auto& card : m_cards) {
            if (card->card() == cbCards[i] && !card->isUp()) {
                card->toUp();
                break;
            }
        }
    }
    if (m_pOwner != nullptr) m_pOwner->doUserChooseCard();
}

uint8_t HandCardLayer::getShootCardData(uint8_t cbOut[], const uint8_t cbMax) const {
    uint8_t n = 0;
    for (const auto& card : m_cards)
        if (card->isUp() && n < cbMax) cbOut[n++] = card->card();
    return n;
}

void HandCardLayer::downAllCard() {
    for (const auto& card : m_cards)
        if (card->isUp()) card->toDown();
    if (m_pOwner != nullptr) m_pOwner->doUserChooseCard();
}

void HandCardLayer::grayAllCard() {
    for (const auto& card : m_cards)
        if (!card->isGray()) card->toGray();
}

void HandCardLayer::normalAllCard() {
    for (const auto& card : m_cards)
        if (card->isGray()) card->toNormal();
}

void HandCardLayer::resetAllData() {
    m_nFirst = m_nLast = -1;
    m_cards.clear();
}

void HandCardLayer::resetInterface() {
    for (const auto& card : m_cards) card->removeFromParent();
    m_cards.clear();
    m_nFirst = m_nLast = -1;
}

int HandCardLayer::hitCard(const engine::Vec2 local) const {
    for (size_t i = 0; i < m_cards.size(); ++i) {
        // Later cards cover earlier ones, so only a strip as wide as the spacing counts, except
        // for the last card, which shows in full.
        const float width =
            i + 1 == m_cards.size() ? BigCardSprite::kSize.width : static_cast<float>(m_nSpacing);
        if (m_cards[i]->containsTouchLocation(local, width)) return static_cast<int>(i);
    }
    return -1;
}

bool HandCardLayer::acceptsTouch(const engine::Vec2 world) const {
    if (!isVisibleInTree() || m_cards.empty()) return false;
    if (m_pOwner != nullptr && m_pOwner->getTrusteeMode() != TRUST_NONE) return false;
    const engine::Vec2 local = toNodeSpace(world);
    // Points beside the cards are accepted too; a tap there lowers the raised cards.
    return local.y <= kTouchTop;
}

void HandCardLayer::grayRange(const int from, const int to) {
    // Starts from no grey, so a swipe that turns back lets go of the cards it has left.
    for (const auto& card : m_cards) card->toNormal();
    if (from < 0 || to < 0) return;
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        m_cards[static_cast<size_t>(i)]->toGray();
}

void HandCardLayer::listen() {
    auto listener = engine::TouchListener::make(
        [this](const engine::Touch& touch) {
            if (!acceptsTouch(touch.location)) return false;
            m_nFirst = m_nLast = -1;
            for (const auto& card : m_cards) card->toNormal();
            m_nFirst = hitCard(touch.in(*this));
            if (m_nFirst >= 0) {
                m_cards[static_cast<size_t>(m_nFirst)]->toGray();
                TableSound::effect("GameCard/CardClick");
            }
            return true;
        },
        [this](const engine::Touch& touch) {
            const int under = hitCard(touch.in(*this));
            if (under < 0) return;
            m_nLast = under;
            // A swipe may begin off the cards; the first card it meets becomes its start.
            if (m_nFirst < 0) m_nFirst = under;
            grayRange(m_nFirst, m_nLast);
        },
        [this](const engine::Touch&) {
            uint8_t cbRaised[LAND_MAX_COUNT];
            uint8_t cbCount = 0;
            bool bAny = false;
            for (const auto& card : m_cards) {
                if (!card->isGray()) continue;
                bAny = true;
                // Both moves also clear the grey, which ends the selection.
                if (card->isUp()) {
                    card->toDown();
                } else {
                    card->toUp();
                    if (cbCount < LAND_MAX_COUNT) cbRaised[cbCount++] = card->card();
                }
            }
            if (!bAny) {
                for (const auto& card : m_cards)
                    if (card->isUp()) card->toDown();
            }
            m_nFirst = m_nLast = -1;
            if (m_pOwner == nullptr) return;
            // Only newly raised cards are counted: a swipe over six cards of which two were up
            // raises four, so the owner gets doUserChooseCard().
            if (cbCount < 5)
                m_pOwner->doUserChooseCard();
            else
                m_pOwner->doChooseCardEnd(cbRaised, cbCount);
        });
    listener->cancelled = [this](const engine::Touch&) {
        // A cancelled touch drops the selection without flipping a card or telling the owner.
        for (const auto& card : m_cards) card->toNormal();
        m_nFirst = m_nLast = -1;
    };
    listener->swallow = false;
    addTouchListener(listener);
}
