/*
 * Builds a card picture from sprites chosen by the bits of one card byte, and slides it between a
 * rest height and a raised one. The byte is fixed in create, which then runs build once to add the
 * parts; byte 0 gives just the back. place sets the rest position that raise and lower measure
 * from, so call it before them.
 */
#include "DemoCard.h"

#include <string>

#include "Engine/Actions.h"
#include "Engine/Sprite.h"

namespace desktop {
namespace {

constexpr uint8_t kValueMask = 0x0F;
constexpr uint8_t kColorMask = 0x70;
constexpr uint8_t kSmallJoker = 0x4E;
constexpr uint8_t kBigJoker = 0x4F;
constexpr int kMoveTag = 1;

std::string numberName(const uint8_t card) {
    // Colours 0 and 2 take the first digit strip; colours 1 and 3, jokers and
    // substitutes the second.
    const int strip = (card & 0xD0) != 0 ? 2 : 1;
    // 0x2A gives strip 1 and value 10, so bCardNum110.png; 0x1D gives bCardNum213.png.
    return "bCardNum" + std::to_string(strip) + std::to_string(card & kValueMask) + ".png";
}

}  // namespace

std::shared_ptr<DemoCard> DemoCard::create(const uint8_t card) {
    auto node = std::make_shared<DemoCard>();
    node->m_card = card;
    node->setSize(kSize);
    node->setAnchor({0, 0});
    node->setTag(card);
    node->setCascadeColor(true);  // grey tints the face and its parts
    node->build();
    return node;
}

void DemoCard::build() {
    auto part = [this](const std::string& frame, const float x, const float y) {
        auto sprite = engine::Sprite::create(frame);
        sprite->setPosition(x, y);
        addChild(sprite);
    };
    auto face = engine::Sprite::create(m_card == 0 ? "bCardBack.png" : "bCardFront.png");
    face->setName("face");
    face->setPosition(kSize.width / 2, kSize.height / 2);
    addChild(face);
    if (m_card == 0) return;

    const int value = m_card & kValueMask;
    const int colour = (m_card & kColorMask) >> 4;
    // Jokers are named directly because numberName would give the big one bCardNum215.png.
    if (m_card == kBigJoker || m_card == kSmallJoker) {
        const bool big = m_card == kBigJoker;
        part(big ? "bCardNum114.png" : "bCardNum214.png", 25, 180);
        part(big ? "bCardColor18.png" : "bCardColor28.png", 95, 130);
        return;
    }
    part(numberName(m_card), 35, 220);
    part("bCardColor1" + std::to_string(colour) + ".png", 35, 160);
    if (value <= 10) {
        part("bCardColor2" + std::to_string(colour) + ".png", 120, 90);
    } else {
        // J, Q, K: the court picture, dark or red by colour.
        const int row = (colour == 0 || colour == 2) ? 1 : 2;
        // Values 11 to 13 map to pictures 5 to 7, so 0x3C gives bCardColor26.png.
        part("bCardColor" + std::to_string(row) + std::to_string(value - 6) + ".png", 100, 130);
    }
}

void DemoCard::place(const float x, const float y) {
    // A move still running would carry the card away from its new place.
    stopActionByTag(kMoveTag);
    m_rest = {x, y};
    m_raised = false;
    setPosition(m_rest);
}

void DemoCard::moveTo(const float y) {
    stopActionByTag(kMoveTag);
    runAction(engine::act::moveTo(kMoveTime, {m_rest.x, y}), kMoveTag);
}

void DemoCard::raise() {
    setGray(false);
    m_raised = true;
    // Measured from the rest height, so raising twice does not climb further.
    moveTo(m_rest.y + kRaise);
}

void DemoCard::lower() {
    setGray(false);
    m_raised = false;
    moveTo(m_rest.y);
}

void DemoCard::setGray(const bool gray) {
    setColor(gray ? kGray : engine::colors::kWhite);
}

}  // namespace desktop
