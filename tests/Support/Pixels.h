#pragma once
// One pixel of a PNG file, for tests that check a screenshot where a layout
// fixes a place. Rows count from the top; a file that cannot be read gives a
// transparent black pixel.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>

inline SDL_Color PixelAt(const std::string& path, const int x, const int y) {
    SDL_Color c{0, 0, 0, 0};
    SDL_Surface* const raw = IMG_Load(path.c_str());
    if (raw == nullptr) return c;
    SDL_Surface* const rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (rgba == nullptr) return c;
    if (x >= 0 && y >= 0 && x < rgba->w && y < rgba->h) {
        const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + 4 * x;
        c = {p[0], p[1], p[2], p[3]};
    }
    SDL_FreeSurface(rgba);
    return c;
}
