// The game's bitmap font: the printable ASCII characters, white with a dark
// rim so that a label's colour tints them, packed into one page and written
// with its description in the common text form of bitmap fonts (".fnt").

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ArtKit.h"

namespace {

// Renders the characters from kFirstChar to kLastChar twice, as a dark outlined shape and as a
// white fill, and merges and trims the two into one small picture. The pictures are then placed in
// rows on a page of fixed width, which is saved as a PNG with a text file of positions, offsets,
// advances and kerning beside it. DrawGlyph fills one Glyph, while DrawDefaultFont holds the fonts
// and surfaces and must place the glyphs before it can size the page.
constexpr int kPointSize = 34;
constexpr int kRim = 2;
constexpr int kPageWidth = 512;
constexpr int kPad = 2;
constexpr Uint32 kFirstChar = 32;
constexpr Uint32 kLastChar = 126;

// Has no destructor, so copies share the picture; the copy in the vector is the one whose picture
// gets freed.
struct Glyph {
    Uint32 id = 0;
    SDL_Surface* picture = nullptr;  // trimmed to its ink, null for blanks
    int xoffset = 0, yoffset = 0, advance = 0;
    int x = 0, y = 0;
};

// The character drawn in white over its dark rim, trimmed to what shows.
bool DrawGlyph(TTF_Font* fill, TTF_Font* rim, Glyph& g) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    // The advance comes from the fill font, so the rim does not widen the spacing.
    if (TTF_GlyphMetrics32(fill, g.id, &minx, &maxx, &miny, &maxy, &g.advance) != 0) return false;
    SDL_Surface* const back = TTF_RenderGlyph32_Blended(rim, g.id, SDL_Color{40, 24, 8, 255});
    SDL_Surface* const front = TTF_RenderGlyph32_Blended(fill, g.id, SDL_Color{255, 255, 255, 255});
    // SDL_FreeSurface accepts null, so it does not matter which render failed. A space may lack a
    // picture, as its advance is already set.
    if (back == nullptr || front == nullptr) {
        SDL_FreeSurface(back);
        SDL_FreeSurface(front);
        return g.id == ' ';
    }
    SDL_Surface* const both =
        SDL_CreateRGBSurfaceWithFormat(0, back->w, back->h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Without blending the pixels are copied with their alpha; mixing them into the empty surface
    // would darken the soft edges.
    SDL_SetSurfaceBlendMode(back, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(back, nullptr, both, nullptr);
    // The outlined render is kRim larger on each side, so the fill starts that far in.
    SDL_Rect at{kRim, kRim, front->w, front->h};
    SDL_SetSurfaceBlendMode(front, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(front, nullptr, both, &at);
    SDL_FreeSurface(back);
    SDL_FreeSurface(front);
    // The box of the visible pixels; the line's top is the picture's top less the rim.
    SDL_LockSurface(both);
    // The box starts inside out, so right still being -1 afterwards means that no pixel counted.
    int left = both->w, right = -1, top = both->h, bottom = -1;
    for (int y = 0; y < both->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(both->pixels) +
                                                          y * both->pitch);
        for (int x = 0; x < both->w; ++x) {
            // ARGB8888 keeps alpha in the top byte; values under 8 count as empty.
            if ((row[x] >> 24) < 8) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    SDL_UnlockSurface(both);
    if (right < 0) {
        SDL_FreeSurface(both);
        return true;  // nothing shows: a blank with its advance
    }
    // Both bounds are inclusive, hence the 1: columns 3 to 20 give a width of 18.
    g.picture = SDL_CreateRGBSurfaceWithFormat(0, right - left + 1, bottom - top + 1, 32,
                                               SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect ink{left, top, right - left + 1, bottom - top + 1};
    SDL_SetSurfaceBlendMode(both, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(both, &ink, g.picture, nullptr);
    SDL_FreeSurface(both);
    // Ink in column 0 gives -2, so the rim hangs out over the pen position.
    g.xoffset = left - kRim;
    g.yoffset = top - kRim;
    return true;
}

bool DrawDefaultFont(Fonts& fonts, const fs::path& out) {
    const fs::path folder = out / "res/Default";
    TTF_Font* const fill = TTF_OpenFont(fonts.latinBold.c_str(), kPointSize);
    // The outline is a setting of the font object, so the same file is opened twice.
    TTF_Font* const rim = TTF_OpenFont(fonts.latinBold.c_str(), kPointSize);
    if (fill == nullptr || rim == nullptr) {
        std::fprintf(stderr, "zevad-artgen: no font %s\n", fonts.latinBold.c_str());
        if (fill != nullptr) TTF_CloseFont(fill);
        if (rim != nullptr) TTF_CloseFont(rim);
        return false;
    }
    TTF_SetFontOutline(rim, kRim);
    TTF_SetFontKerning(fill, 1);
    std::vector<Glyph> glyphs;
    bool ok = true;
    for (Uint32 id = kFirstChar; id <= kLastChar; ++id) {
        Glyph g;
        g.id = id;
        // A failed character is left out and the rest still drawn, but the result becomes false.
        if (!DrawGlyph(fill, rim, g)) {
            std::fprintf(stderr, "zevad-artgen: cannot draw character %u\n", id);
            ok = false;
            continue;
        }
        glyphs.push_back(g);
    }
    // Shelves across a page of fixed width.
    int x = kPad, y = kPad, shelf = 0;
    for (Glyph& g : glyphs) {
        if (g.picture == nullptr) continue;
        // With x at 480, a picture 35 wide needs 517 of 512, so it opens a new shelf below the
        // tallest picture of the last one.
        if (x + g.picture->w + kPad > kPageWidth) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        g.x = x, g.y = y;
        x += g.picture->w + kPad;
        shelf = std::max(shelf, g.picture->h);
    }
    const int height = y + shelf + kPad;
    Canvas page(kPageWidth, height);
    for (const Glyph& g : glyphs) {
        if (g.picture == nullptr) continue;
        SDL_Rect at{g.x, g.y, g.picture->w, g.picture->h};
        SDL_SetSurfaceBlendMode(g.picture, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(g.picture, nullptr, page.surface(), &at);
    }
    ok &= Save(page, folder / "defaultBMFont.png");
    std::vector<std::string> kernings;
    // Both orders of a pair are looked up, since kerning depends on which comes first. The lines
    // are collected because their count is written before them.
    for (const Glyph& a : glyphs)
        for (const Glyph& b : glyphs)
            if (const int k = TTF_GetFontKerningSizeGlyphs32(fill, a.id, b.id); k != 0)
                kernings.push_back("kerning first=" + std::to_string(a.id) + " second=" +
                                   std::to_string(b.id) + " amount=" + std::to_string(k));
    std::ofstream fnt(folder / "defaultBMFont.fnt");
    fnt << "info face=\"Default\" size=" << kPointSize
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0"
        << " spacing=" << kPad << "," << kPad << " outline=" << kRim << "\n";
    fnt << "common lineHeight=" << TTF_FontLineSkip(fill) << " base=" << TTF_FontAscent(fill)
        << " scaleW=" << kPageWidth << " scaleH=" << height << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"defaultBMFont.png\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs) {
        const int w = g.picture != nullptr ? g.picture->w : 0;
        const int h = g.picture != nullptr ? g.picture->h : 0;
        fnt << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << w
            << " height=" << h << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
            << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    fnt << "kernings count=" << kernings.size() << "\n";
    for (const std::string& line : kernings) fnt << line << "\n";
    // A failed open or write leaves the stream false.
    ok &= static_cast<bool>(fnt);
    // Blanks hold null, which is harmless here. The fonts stay open until kerning and line metrics
    // have been read.
    for (Glyph& g : glyphs) SDL_FreeSurface(g.picture);
    TTF_CloseFont(fill);
    TTF_CloseFont(rim);
    return ok;
}

const ArtRegistration kFont{"bitmap font", &DrawDefaultFont};

}  // namespace
