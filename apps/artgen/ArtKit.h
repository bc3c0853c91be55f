#pragma once
// What every drawing file of artgen shares: fonts, colours, saving, frame sheets,
// the common picture kinds (digit strips, buttons, captions, panels,
// backgrounds), and the list of drawing steps. A file adds its pictures with
//   static const ArtRegistration kArt{"name", &DrawSomething};

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"

namespace fs = std::filesystem;

constexpr Rgba kRed{200, 24, 32, 255};
constexpr Rgba kBlack{24, 24, 28, 255};
constexpr Rgba kGold{236, 186, 60, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kCardFace{252, 250, 244, 255};
constexpr Rgba kCardEdge{150, 150, 150, 255};

inline const char* const kValueText[] = {"",  "A", "2", "3",  "4", "5", "6",
                                         "7", "8", "9", "10", "J", "Q", "K"};
// Colours 0..3: diamonds, clubs, hearts, spades; 0 and 2 are red.
inline const char* const kSuit[] = {"\u2666", "\u2663", "\u2665", "\u2660"};
inline bool IsRedColour(const int colour) {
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
        if (font == nullptr) std::fprintf(stderr, "zevad-artgen: no font %s\n", path.c_str());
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
Picture NewPicture(int w, int h);
bool Save(const Canvas& canvas, const fs::path& path);

struct Frame {
    std::string name;
    Picture picture;
};
// Packs the frames into stem.png and writes stem.json beside it in folder.
bool WriteSheet(const std::vector<Frame>& frames, const fs::path& folder, const std::string& stem);

// Equal cells, one per character from first to last.
bool DigitStrip(Fonts& fonts, const fs::path& path, int cellW, int cellH, char first, char last,
                Rgba ink, Rgba outline);
bool ButtonBackground(const fs::path& path, int w, int h, Rgba top, Rgba bottom, Rgba edge);
bool Caption(Fonts& fonts, const fs::path& path, const std::string& text, Rgba ink, int w, int h);
bool DialogButton(Fonts& fonts, const fs::path& path, const std::string& text, bool pressed,
                  bool confirm);
bool HallBackground(const fs::path& path, Rgba top, Rgba bottom);
bool Panel(const fs::path& path, int w, int h, float radius, Rgba fill, Rgba edge);

// One drawing step: draws its pictures below out; false when one failed.
using ArtDrawer = bool (*)(Fonts& fonts, const fs::path& out);
struct ArtRegistration {
    ArtRegistration(const char* name, ArtDrawer draw);
};
const std::vector<std::pair<const char*, ArtDrawer>>& RegisteredArt();
