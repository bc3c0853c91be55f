#pragma once
// A PNG read back for pixel checks: SDL_image decodes it; pixels are
// addressed with the origin at the bottom left, as the design space is.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>

namespace testsupport {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline int Distance(const Rgb a, const Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class Png {
public:
    explicit Png(const std::string& path) {
        if (SDL_Surface* const loaded = IMG_Load(path.c_str())) {
            m_surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Png() { SDL_FreeSurface(m_surface); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    bool ok() const { return m_surface != nullptr; }
    int width() const { return m_surface->w; }
    int height() const { return m_surface->h; }
    Rgb at(const int x, const int yUp) const {
        const int y = m_surface->h - 1 - yUp;
        const Uint32 p = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch)[x];
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF)};
    }

private:
    SDL_Surface* m_surface = nullptr;
};

}  // namespace testsupport
