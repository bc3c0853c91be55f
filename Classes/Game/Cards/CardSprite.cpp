/*
 * Composes a card from sheet frames: a front or back as the base, with digit and suit parts on top
 * as child sprites. build() stores the bytes, then picks frame names by size and by wild card,
 * joker or plain card. Greying tints every child and isGray() reads the face's colour back, so the
 * colour itself is the stored state.
 */
#include "Game/Cards/CardSprite.h"

#include "Base/Log.h"
#include "Engine/FrameCache.h"
#include "Engine/Sprite.h"

// Nothing here remembers a failure, so a later call tries the sheet again.
bool LoadCardSheet() {
    engine::FrameCache& cache = engine::FrameCache::shared();
    if (cache.hasSheet(kCardSheet)) return true;
    std::string error;
    if (cache.addSheet(kCardSheet, &error)) return true;
    base::Log::Warn("card sheet: %s", error.c_str());
    return false;
}

void CardSprite::addPart(const std::string& frame, const float x, const float y) {
    auto part = engine::Sprite::create(frame);
    part->setPosition(x, y);
    addChild(part);
}

// The size must be set before this call, since the face is centred by it. Children are added
// without removing earlier ones, so a card is built once.
void CardSprite::build(const uint8_t cbCard, const uint8_t cbWild, const bool bBig) {
    m_cbCard = cbCard;
    m_cbWild = cbWild;
    // IsLaiZiCard() below asks this object, so the wild card has to be set first.
    m_Logic.SetLaiZi(cbWild);
    setTag(cbCard);
    const char* const pre = bBig ? "b" : "s";
    const engine::Size sz = size();
    auto face =
        engine::Sprite::create(std::string(pre) + (cbCard == 0 ? "CardBack.png" : "CardFront.png"));
    face->setName("face");
    face->setPosition(sz.width / 2, sz.height / 2);
    addChild(face);
    m_pFace = face.get();
    if (cbCard == 0) return;

    const int value = cbCard & MASK_VALUE;
    const int colour = (cbCard & MASK_COLOR) >> 4;
    // Colours 0 and 2 take the first digit set; 1, 3, jokers and substitutes the second.
    const int digitSet = (cbCard & 0xD0) != 0 ? 2 : 1;
    const std::string digit =
        std::string(pre) + "CardNum" + std::to_string(digitSet) + std::to_string(value) + ".png";
    // A wild card keeps its digit but gets the wild picture in place of its suit. A zero cbWild
    // means that there is none.
    const bool bWild = cbWild != 0 && m_Logic.IsLaiZiCard(cbCard);
    if (bBig) {
        if (bWild) {
            addPart(digit, 35, 220);
            addPart("bCardColor14.png", 35, 160);
            addPart("bCardColor24.png", 120, 70);
        } else if (cbCard == CARD_BIG_JOKER || cbCard == CARD_SMALL_JOKER) {
            const bool big = cbCard == CARD_BIG_JOKER;
            addPart(big ? "bCardNum114.png" : "bCardNum214.png", 25, 180);
            addPart(big ? "bCardColor18.png" : "bCardColor28.png", 95, 130);
        } else {
            addPart(digit, 35, 220);
            addPart("bCardColor1" + std::to_string(colour) + ".png", 35, 160);
            // Up to 10 the centre shows the suit. Above that the picture number follows on from
            // suits 0 to 3 and the wild card's 4, so 11, 12 and 13 give 5, 6 and 7; a 12 of colour
            // 3 uses row 2, hence bCardColor26.png.
            if (value <= 10) {
                addPart("bCardColor2" + std::to_string(colour) + ".png", 120, 90);
            } else if (value <= 13) {
                const int row = colour == 0 || colour == 2 ? 1 : 2;
                addPart("bCardColor" + std::to_string(row) + std::to_string(value - 6) + ".png",
                        100, 130);
            }
        }
        return;
    }
    if (bWild) {
        addPart(digit, 14, 51);
        addPart("sCardColor4.png", 14, 25);
    } else if (cbCard == CARD_BIG_JOKER || cbCard == CARD_SMALL_JOKER) {
        const bool big = cbCard == CARD_BIG_JOKER;
        addPart(big ? "sCardNum114.png" : "sCardNum214.png", 8, 40);
        addPart(big ? "sCardColor18.png" : "sCardColor28.png", 30, 22);
    } else {
        addPart(digit, 14, 51);
        addPart("sCardColor" + std::to_string(colour) + ".png", 14, 25);
    }
}

void CardSprite::toGray() {
    for (const engine::NodePtr& child : children()) child->setColor(kCardGray);
}

void CardSprite::toNormal() {
    for (const engine::NodePtr& child : children()) child->setColor(engine::colors::kWhite);
}

bool CardSprite::isGray() const {
    return m_pFace != nullptr && m_pFace->color() == kCardGray;
}
