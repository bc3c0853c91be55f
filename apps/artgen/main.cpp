// artgen: draws the pictures the game names, so that a build shows a card table
// and not placeholders. Output (below --out):
//   Game/sprGameCard.png + Game/sprGameCard.json  the card frame sheet
//   digit strips, button backgrounds and captions, table and hall backgrounds.
// Frame sheet description: {"texture": "sprGameCard.png", "frames": {"name": [x, y, w, h]}}
// with x, y the top-left corner in the texture's pixels (y down), texture path
// relative to the description's folder.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

namespace {

namespace fs = std::filesystem;

constexpr Rgba kRed{200, 24, 32, 255};
constexpr Rgba kBlack{24, 24, 28, 255};
constexpr Rgba kGold{236, 186, 60, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kCardFace{252, 250, 244, 255};
constexpr Rgba kCardEdge{150, 150, 150, 255};

const char* const kValueText[] = {"",  "A", "2", "3",  "4", "5", "6",
                                  "7", "8", "9", "10", "J", "Q", "K"};
// Colours 0..3: diamonds, clubs, hearts, spades; 0 and 2 are red.
const char* const kSuit[] = {"\u2666", "\u2663", "\u2665", "\u2660"};
bool IsRedColour(const int colour) {
    return colour == 0 || colour == 2;
}

struct Fonts {
    std::string latinBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    std::map<std::string, TTF_Font*> open;

    TTF_Font* get(const std::string& path, const int size) {
        const std::string key = path + "#" + std::to_string(size);
        auto found = open.find(key);
        if (found != open.end()) return found->second;
        TTF_Font* font = TTF_OpenFont(path.c_str(), size);
        if (font == nullptr) std::fprintf(stderr, "artgen: no font %s\n", path.c_str());
        open[key] = font;
        return font;
    }
    TTF_Font* bold(const int size) { return get(latinBold, size); }
    TTF_Font* symbol(const int size) { return get(latin, size); }
    TTF_Font* chinese(const int size) { return get(cjk, size); }
    ~Fonts() {
        for (auto& [key, font] : open) {
            if (font != nullptr) TTF_CloseFont(font);
        }
    }
};

using Picture = std::unique_ptr<Canvas>;
Picture NewPicture(const int w, const int h) {
    return std::make_unique<Canvas>(w, h);
}

bool Save(const Canvas& canvas, const fs::path& path) {
    fs::create_directories(path.parent_path());
    if (!canvas.savePng(path.string())) {
        std::fprintf(stderr, "artgen: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

// ---- card frames ----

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
    for (float y = inset + step / 2; y < h - inset; y += step) {
        for (float x = inset + step / 2; x < w - inset; x += step) {
            p->fillRoundRect(x - step / 4, y - step / 4, step / 2, step / 2, step / 8,
                             Rgba{70, 120, 200, 255});
        }
    }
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
    p->text(fonts.symbol(96), piece[value - 11], ink, w / 2.0f, h * 0.42f, w - 10);
    p->text(fonts.bold(34), kValueText[value], ink, w / 2.0f, h * 0.84f);
    return p;
}

Picture LandlordCorner(Fonts& fonts) {
    const int w = 88, h = 118;
    Picture p = NewPicture(w, h);
    p->fillRoundRect(0, 0, w, h, 14, Rgba{150, 20, 20, 255});
    p->fillRoundRect(3, 3, w - 6, h - 6, 11, kGold);
    p->text(fonts.chinese(40), "地", Rgba{150, 20, 20, 255}, w / 2.0f, h * 0.3f);
    p->text(fonts.chinese(40), "主", Rgba{150, 20, 20, 255}, w / 2.0f, h * 0.72f);
    return p;
}

struct Frame {
    std::string name;
    Picture picture;
};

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

// Shelf packing into a sheet of fixed width; a pixel of space around each frame.
bool WriteSheet(const std::vector<Frame>& frames, const fs::path& folder, const std::string& stem) {
    constexpr int kSheetWidth = 2048;
    constexpr int kPad = 2;
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = kPad, y = kPad, rowHeight = 0;
    for (const Frame& frame : frames) {
        if (x + frame.picture->width() + kPad > kSheetWidth) {
            x = kPad;
            y += rowHeight + kPad;
            rowHeight = 0;
        }
        places.push_back(Place{x, y});
        x += frame.picture->width() + kPad;
        rowHeight = std::max(rowHeight, frame.picture->height());
    }
    Canvas sheet(kSheetWidth, y + rowHeight + kPad);
    std::string json = "{\n  \"texture\": \"" + stem + ".png\",\n  \"frames\": {\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        sheet.blit(*frames[i].picture, places[i].x, places[i].y);
        json += "    \"" + frames[i].name + "\": [" + std::to_string(places[i].x) + ", " +
                std::to_string(places[i].y) + ", " + std::to_string(frames[i].picture->width()) +
                ", " + std::to_string(frames[i].picture->height()) + "]" +
                (i + 1 < frames.size() ? ",\n" : "\n");
    }
    json += "  }\n}\n";
    if (!Save(sheet, folder / (stem + ".png"))) return false;
    std::ofstream out(folder / (stem + ".json"));
    out << json;
    return static_cast<bool>(out);
}

// ---- digit strips: equal cells, one per character from `first` to `last` ----

bool DigitStrip(Fonts& fonts, const fs::path& path, const int cellW, const int cellH,
                const char first, const char last, const Rgba ink, const Rgba outline) {
    const int cells = last - first + 1;
    Canvas strip(cellW * cells, cellH);
    TTF_Font* const font = fonts.bold(static_cast<int>(cellH * 0.9f));
    for (int i = 0; i < cells; ++i) {
        const std::string ch(1, static_cast<char>(first + i));
        const float cx = cellW * (i + 0.5f), cy = cellH / 2.0f;
        for (const auto& [dx, dy] :
             {std::pair{-1.5f, 0.0f}, {1.5f, 0.0f}, {0.0f, -1.5f}, {0.0f, 1.5f}}) {
            strip.text(font, ch, outline, cx + dx, cy + dy, cellW - 2.0f);
        }
        strip.text(font, ch, ink, cx, cy, cellW - 2.0f);
    }
    return Save(strip, path);
}

// Card ranks A..K in cells, for the wild-rank banner.
bool RankStrip(Fonts& fonts, const fs::path& path, const int cellW, const int cellH) {
    Canvas strip(cellW * 13, cellH);
    for (int v = 1; v <= 13; ++v) {
        strip.text(fonts.bold(v == 10 ? 20 : 26), kValueText[v], Rgba{255, 236, 150, 255},
                   cellW * (v - 0.5f), cellH / 2.0f, cellW - 2.0f);
    }
    return Save(strip, path);
}

// ---- buttons and backgrounds ----

bool ButtonBackground(const fs::path& path, const int w, const int h, const Rgba top,
                      const Rgba bottom, const Rgba edge) {
    Canvas button(w, h);
    button.fillRoundRect(0, 0, w, h, h / 2.5f, edge);
    // Darker lower body with a lighter upper sheen.
    button.fillRoundRect(3, 3, w - 6, h - 6, h / 2.5f - 3, bottom);
    button.fillRoundRect(5, 4, w - 10, (h - 8) / 2.0f, (h - 8) / 4.0f, top);
    return Save(button, path);
}

bool Caption(Fonts& fonts, const fs::path& path, const std::string& text, const Rgba ink,
             const int w, const int h) {
    Canvas caption(w, h);
    TTF_Font* const font = fonts.chinese(static_cast<int>(h * 0.72f));
    for (const auto& [dx, dy] :
         {std::pair{-2.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, -2.0f}, {0.0f, 2.0f}}) {
        caption.text(font, text, Rgba{60, 40, 20, 200}, w / 2.0f + dx, h / 2.0f + dy, w - 6.0f);
    }
    caption.text(font, text, ink, w / 2.0f, h / 2.0f, w - 6.0f);
    return Save(caption, path);
}

bool DialogButton(Fonts& fonts, const fs::path& path, const std::string& text, const bool pressed,
                  const bool confirm) {
    const int w = 200, h = 72;
    Canvas button(w, h);
    const Rgba base = confirm ? Rgba{60, 170, 70, 255} : Rgba{210, 120, 40, 255};
    const Rgba dark{static_cast<Uint8>(base.r * 0.6), static_cast<Uint8>(base.g * 0.6),
                    static_cast<Uint8>(base.b * 0.6), 255};
    button.fillRoundRect(0, 0, w, h, 24, dark);
    button.fillRoundRect(3, pressed ? 5 : 3, w - 6, h - 8, 21, pressed ? dark : base);
    button.text(fonts.chinese(34), text, kWhite, w / 2.0f, h / 2.0f + (pressed ? 2 : 0));
    return Save(button, path);
}

bool FeltTable(const fs::path& path) {
    Canvas felt(1280, 800);
    felt.verticalGradient(Rgba{22, 118, 64, 255}, Rgba{12, 86, 46, 255});
    felt.grain(6, 20240601u);
    // The table's rim: a lighter oval around the play area.
    felt.strokeRoundRect(60, 40, 1160, 720, 340, 5, Rgba{110, 190, 120, 90});
    felt.vignette(0.55f);
    return Save(felt, path);
}

bool HallBackground(const fs::path& path, const Rgba top, const Rgba bottom) {
    Canvas hall(1280, 800);
    hall.verticalGradient(top, bottom);
    hall.grain(3, 7u);
    hall.vignette(0.4f);
    return Save(hall, path);
}

bool Panel(const fs::path& path, const int w, const int h, const float radius, const Rgba fill,
           const Rgba edge) {
    Canvas panel(w, h);
    panel.fillRoundRect(0, 0, w, h, radius, edge);
    panel.fillRoundRect(2, 2, w - 4, h - 4, std::max(0.0f, radius - 2), fill);
    return Save(panel, path);
}

bool DrawAll(const fs::path& out) {
    Fonts fonts;
    bool ok = true;

    std::vector<Frame> frames;
    AddCardFrames(fonts, frames);
    ok &= WriteSheet(frames, out / "Game", "sprGameCard");

    const Rgba yellow{255, 222, 90, 255}, brown{110, 60, 10, 255};
    ok &= DigitStrip(fonts, out / "Game/totalMultiFont.png", 46, 54, '/', '9', yellow, brown);
    ok &= DigitStrip(fonts, out / "Game/sprMultiBaseNum.png", 15, 21, '0', '9', yellow, brown);
    ok &= DigitStrip(fonts, out / "Game/sprSurplusNum1.png", 29, 30, '0', '9', kWhite,
                     Rgba{20, 60, 30, 255});
    ok &= DigitStrip(fonts, out / "Game/sprSurplusNum2.png", 29, 30, '0', '9',
                     Rgba{255, 90, 70, 255}, Rgba{70, 10, 10, 255});
    ok &= DigitStrip(fonts, out / "res/gamePanel/game/sprGameEndWinNum.png", 24, 32, '+', '9',
                     yellow, brown);
    ok &= DigitStrip(fonts, out / "res/gamePanel/game/sprGameEndLostNum.png", 24, 32, '-', '9',
                     Rgba{170, 210, 255, 255}, Rgba{20, 40, 90, 255});
    ok &= RankStrip(fonts, out / "Game/sprLaiZiTipNum.png", 29, 31);

    // Table buttons: two backgrounds and a disabled one, captions in two looks.
    ok &= ButtonBackground(out / "Game/menuGameOperate1.png", 180, 76, Rgba{120, 190, 255, 255},
                           Rgba{40, 110, 210, 255}, Rgba{20, 50, 110, 255});
    ok &= ButtonBackground(out / "Game/menuGameOperate2.png", 180, 76, Rgba{255, 214, 110, 255},
                           Rgba{236, 140, 30, 255}, Rgba{120, 60, 10, 255});
    ok &= ButtonBackground(out / "Game/menuGameOperate3.png", 180, 76, Rgba{200, 200, 200, 255},
                           Rgba{140, 140, 140, 255}, Rgba{80, 80, 80, 255});
    const std::pair<const char*, const char*> captions[] = {
        {"NoCallLord", "不叫"}, {"CallLord", "叫地主"},     {"NoRobLord", "不抢"},
        {"RobLord", "抢地主"},  {"NoBrightCard", "不明牌"}, {"BrightCard", "明牌"},
        {"PassCard", "不出"},   {"Rechoose", "重选"},       {"Prompt", "提示"},
        {"OutCard", "出牌"},    {"StopTrust", "取消托管"}};
    for (const auto& [name, text] : captions) {
        const std::string stem = std::string("Game/menuGame") + name;
        ok &= Caption(fonts, out / (stem + "1.png"), text, kWhite, 150, 48);
        ok &= Caption(fonts, out / (stem + "2.png"), text, Rgba{170, 170, 170, 255}, 150, 48);
    }
    ok &= DialogButton(fonts, out / "res/public/menuConfirm1.png", "确定", false, true);
    ok &= DialogButton(fonts, out / "res/public/menuConfirm2.png", "确定", true, true);
    ok &= DialogButton(fonts, out / "res/public/menuCancel1.png", "取消", false, false);
    ok &= DialogButton(fonts, out / "res/public/menuCancel2.png", "取消", true, false);

    ok &= FeltTable(out / "Game/sprGameBg.png");
    ok &= HallBackground(out / "Public/sprBackground3.png", Rgba{40, 70, 140, 255},
                         Rgba{14, 24, 60, 255});
    ok &= HallBackground(out / "res/public/sprBackground2.png", Rgba{120, 40, 40, 255},
                         Rgba{40, 10, 20, 255});
    ok &= Panel(out / "Public/AlertLayer/spr9AlertBg.png", 86, 32, 14, Rgba{0, 0, 0, 170},
                Rgba{255, 255, 255, 90});
    ok &= Panel(out / "Public/AlertLayer/sprAlertBg.png", 600, 360, 24, Rgba{250, 240, 220, 255},
                Rgba{150, 90, 30, 255});
    ok &= Panel(out / "Loading/sprLoadingTrack.png", 600, 24, 12, Rgba{30, 30, 40, 220},
                Rgba{200, 200, 200, 255});
    ok &= Panel(out / "Loading/sprLoadingProgress.png", 600, 24, 12, Rgba{250, 190, 50, 255},
                Rgba{250, 220, 120, 255});
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = "res-gen";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--help") {
            std::printf("artgen --out DIR   draws the game's pictures into DIR\n");
            return 0;
        } else {
            std::fprintf(stderr, "artgen: unknown argument %s (try --help)\n", arg.c_str());
            return 2;
        }
    }
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "artgen: SDL start failed: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    const bool ok = DrawAll(out);
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return ok ? 0 : 1;
}
