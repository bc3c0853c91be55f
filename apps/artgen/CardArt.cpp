// The card frame sheet: large and small faces, backs, values, suits, court
// figures, jokers, the wild mark and the landlord corner.

#include "ArtKit.h"

namespace {

// Each builder here makes a new Picture, paints it from back to front so that later shapes cover
// earlier ones, and returns it. AddCardFrames calls the builders at fixed sizes, names each result
// and moves it into a list of frames, which DrawCards passes to WriteSheet as one sheet. The
// digits in a frame name select the ink set, the value or the figure, so changing a loop bound or
// an offset renames frames as well as redrawing them.
Picture CardFace(const int w, const int h, const float radius) {
    Picture p = NewPicture(w, h);
    p->fillRoundRect(0, 0, w, h, radius, kCardEdge);
    p->fillRoundRect(1.5f, 1.5f, w - 3, h - 3, radius - 1.5f, kCardFace);
    return p;
}

Picture CardBack(const int w, const int h, const float radius) {
    Picture p = NewPicture(w, h);
    p->fillRoundRect(0, 0, w, h, radius, kWhite);
    const float inset = w / 14.0f;
    p->fillRoundRect(inset, inset, w - 2 * inset, h - 2 * inset, radius * 0.6f,
                     Rgba{30, 72, 150, 255});
    // Lattice of small diamonds.
    const float step = w / 8.0f;
    // Inset and step are both fractions of w, so the large and the small back get the same seven
    // columns. At w = 197 the centres run from about 26.4 to 174.1 in steps of 24.6.
    for (float y = inset + step / 2; y < h - inset; y += step) {
        for (float x = inset + step / 2; x < w - inset; x += step) {
            p->fillRoundRect(x - step / 4, y - step / 4, step / 2, step / 2, step / 8,
                             Rgba{70, 120, 200, 255});
        }
    }
    // The red disc is w / 40 smaller in radius than the gold one below it, which leaves a gold
    // ring about 4.9 pixels wide on the large card and 1.2 on the small.
    p->fillCircle(w / 2.0f, h / 2.0f, w / 4.0f, Rgba{236, 186, 60, 255});
    p->fillCircle(w / 2.0f, h / 2.0f, w / 4.0f - w / 40.0f, Rgba{180, 30, 40, 255});
    return p;
}

Picture Glyphs(const std::string& text, const int w, const int h, const Rgba colour,
               TTF_Font* font) {
    Picture p = NewPicture(w, h);
    p->text(font, text, colour, w / 2.0f, h / 2.0f, static_cast<float>(w));
    return p;
}

// "JOKER" written downwards.
Picture JokerWord(Fonts& fonts, const int w, const int h, const Rgba colour) {
    Picture p = NewPicture(w, h);
    const char* const letters[] = {"J", "O", "K", "E", "R"};
    // Each letter gets a fifth of the height and is centred in its cell. With h = 140 the cell is
    // 28, the font size 26 and the centres are 14, 42, 70, 98 and 126.
    const float cell = h / 5.0f;
    TTF_Font* font = fonts.bold(static_cast<int>(cell * 0.95f));
    for (int i = 0; i < 5; ++i) p->text(font, letters[i], colour, w / 2.0f, cell * (i + 0.5f), w);
    return p;
}

Picture JokerPicture(Fonts& fonts, const int w, const int h, const bool big) {
    Picture p = NewPicture(w, h);
    const Rgba main = big ? kRed : kBlack;
    const Rgba tint = big ? Rgba{255, 220, 120, 255} : Rgba{190, 200, 215, 255};
    p->fillRoundRect(0, 0, w, h, w / 6.0f, tint);
    // The lower bound keeps the outline visible on the small joker: w = 28 would give 0.7 pixels
    // and gets 1.5, while w = 140 gives 3.5.
    p->strokeRoundRect(0, 0, w, h, w / 6.0f, std::max(1.5f, w / 40.0f), main);
    p->text(fonts.symbol(static_cast<int>(h * 0.6f)), "\u2605", main, w / 2.0f, h * 0.45f, w);
    p->text(fonts.chinese(static_cast<int>(h * 0.16f)), big ? "大王" : "小王", main, w / 2.0f,
            h * 0.85f, w);
    return p;
}

Picture WildMark(Fonts& fonts, const int size) {
    Picture p = NewPicture(size, size);
    p->fillCircle(size / 2.0f, size / 2.0f, size / 2.0f, kGold);
    p->fillCircle(size / 2.0f, size / 2.0f, size / 2.0f - std::max(1.5f, size / 14.0f),
                  Rgba{140, 60, 170, 255});
    p->text(fonts.chinese(static_cast<int>(size * 0.62f)), "癞", kWhite, size / 2.0f, size / 2.0f,
            size * 0.8f);
    return p;
}

Picture CourtPicture(Fonts& fonts, const int value, const bool red) {
    const int w = 110, h = 160;
    Picture p = NewPicture(w, h);
    const Rgba ink = red ? kRed : kBlack;
    p->fillRoundRect(0, 0, w, h, 10, red ? Rgba{253, 232, 214, 255} : Rgba{226, 232, 244, 255});
    p->strokeRoundRect(0, 0, w, h, 10, 3, kGold);
    const char* const piece[] = {"\u265E", "\u265B", "\u265A"};  // knight, queen, king
    // The value must be 11, 12 or 13, since it indexes the three pieces after subtracting 11.
    p->text(fonts.symbol(96), piece[value - 11], ink, w / 2.0f, h * 0.42f, w - 10);
    p->text(fonts.bold(34), kValueText[value], ink, w / 2.0f, h * 0.84f);
    return p;
}

Picture LandlordCorner(Fonts& fonts) {
    const int w = 88, h = 118;
    Picture p = NewPicture(w, h);
    p->fillRoundRect(0, 0, w, h, 14, Rgba{150, 20, 20, 255});
    // Inset and corner radius shrink by the same 3 pixels, so the red rim keeps its width round
    // the corners.
    p->fillRoundRect(3, 3, w - 6, h - 6, 11, kGold);
    p->text(fonts.chinese(40), "地", Rgba{150, 20, 20, 255}, w / 2.0f, h * 0.3f);
    p->text(fonts.chinese(40), "主", Rgba{150, 20, 20, 255}, w / 2.0f, h * 0.72f);
    return p;
}

void AddCardFrames(Fonts& fonts, std::vector<Frame>& frames) {
    auto add = [&](const std::string& name, Picture picture) {
        frames.push_back(Frame{name + ".png", std::move(picture)});
    };
    // Large card: 197 x 268.
    add("bCardFront", CardFace(197, 268, 14));
    add("bCardBack", CardBack(197, 268, 14));
    for (int set = 1; set <= 2; ++set) {
        const Rgba ink = set == 1 ? kRed : kBlack;
        for (int v = 1; v <= 13; ++v) {
            // Value 10 gets a smaller font than the other values, 40 instead of 50 here and 16
            // instead of 21 on the small card.
            add("bCardNum" + std::to_string(set) + std::to_string(v),
                Glyphs(kValueText[v], 56, 60, ink, fonts.bold(v == 10 ? 40 : 50)));
            add("sCardNum" + std::to_string(set) + std::to_string(v),
                Glyphs(kValueText[v], 24, 24, ink, fonts.bold(v == 10 ? 16 : 21)));
        }
        add("bCardNum" + std::to_string(set) + "14", JokerWord(fonts, 36, 140, ink));
        add("sCardNum" + std::to_string(set) + "14", JokerWord(fonts, 14, 56, ink));
    }
    for (int colour = 0; colour < 4; ++colour) {
        const Rgba ink = IsRedColour(colour) ? kRed : kBlack;
        add("bCardColor1" + std::to_string(colour),
            Glyphs(kSuit[colour], 44, 44, ink, fonts.symbol(44)));
        add("bCardColor2" + std::to_string(colour),
            Glyphs(kSuit[colour], 120, 120, ink, fonts.symbol(120)));
        add("sCardColor" + std::to_string(colour),
            Glyphs(kSuit[colour], 24, 24, ink, fonts.symbol(24)));
    }
    // Subtracting 6 gives the endings 5 to 7, which follow the suits at 0 to 3 and the wild mark
    // at 4; the jokers take 8. Red figures go to the bCardColor1 series and black ones to
    // bCardColor2.
    for (int value = 11; value <= 13; ++value) {
        add("bCardColor1" + std::to_string(value - 6), CourtPicture(fonts, value, true));
        add("bCardColor2" + std::to_string(value - 6), CourtPicture(fonts, value, false));
    }
    add("bCardColor14", WildMark(fonts, 44));
    add("bCardColor24", WildMark(fonts, 110));
    add("sCardColor4", WildMark(fonts, 22));
    add("bCardColor18", JokerPicture(fonts, 140, 180, true));
    add("bCardColor28", JokerPicture(fonts, 140, 180, false));
    add("sCardColor18", JokerPicture(fonts, 28, 36, true));
    add("sCardColor28", JokerPicture(fonts, 28, 36, false));
    add("bCardCorner", LandlordCorner(fonts));
    // Small card: 48 x 66.
    add("sCardFront", CardFace(48, 66, 5));
    add("sCardBack", CardBack(48, 66, 5));
}

bool DrawCards(Fonts& fonts, const fs::path& out) {
    std::vector<Frame> frames;
    AddCardFrames(fonts, frames);
    return WriteSheet(frames, out / "Game", "sprGameCard");
}

// DrawCards is local to this file and is reached through the pointer given to this object.
const ArtRegistration kCards{"cards", &DrawCards};

}  // namespace
