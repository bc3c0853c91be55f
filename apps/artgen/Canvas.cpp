/*
 * Draws soft-edged shapes and text into an SDL surface of 32-bit ARGB pixels with straight, not
 * premultiplied, alpha. Shapes work out a coverage for each pixel and pass it to blend, which
 * clips to the canvas and composites over what is there. The gradient and vignette take the same
 * route, while fill, grain, text and blit change the surface directly or through SDL. Drawing
 * takes effect at once, so the order of calls is the order of layers.
 */
#include "Canvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

Canvas::Canvas(const int width, const int height)
    : m_width(width),
      m_height(height),
      m_surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
    // Zero is fully transparent black, so whatever is not painted stays transparent in the saved
    // PNG.
    SDL_FillRect(m_surface, nullptr, 0);
}

Canvas::~Canvas() {
    SDL_FreeSurface(m_surface);
}

// Replaces the pixels, alpha included, instead of blending over them.
void Canvas::fill(const Rgba color) {
    SDL_FillRect(m_surface, nullptr,
                 SDL_MapRGBA(m_surface->format, color.r, color.g, color.b, color.a));
}

// Source-over compositing. Opaque white at coverage 0.5 over opaque black gives sa 0.5, da 1, oa 1
// and channels of 128; over a transparent pixel the colour stays pure white and only alpha becomes
// 128.
void Canvas::blend(const int x, const int y, const Rgba color, const float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0.0f) return;
    auto* const pixel =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(m_surface->pixels) + y * m_surface->pitch) +
        x;
    const float sa = color.a / 255.0f * std::min(coverage, 1.0f);
    const float da = ((*pixel >> 24) & 0xFF) / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    // Source and pixel are both transparent here, and mix would divide by zero.
    if (oa <= 0.0f) return;
    auto mix = [&](const Uint8 s, const int shift) {
        const float d = ((*pixel >> shift) & 0xFF) / 255.0f;
        const float o = (s / 255.0f * sa + d * da * (1.0f - sa)) / oa;
        return static_cast<Uint32>(std::lround(std::clamp(o, 0.0f, 1.0f) * 255.0f));
    };
    *pixel = (static_cast<Uint32>(std::lround(oa * 255.0f)) << 24) | (mix(color.r, 16) << 16) |
             (mix(color.g, 8) << 8) | mix(color.b, 0);
}

float Canvas::roundRectCoverage(const float px, const float py, const float x, const float y,
                                const float w, const float h, const float radius) {
    // Signed distance to a rounded rectangle, turned into a one-pixel soft edge.
    const float cx = x + w / 2, cy = y + h / 2;
    // A radius beyond half the shorter side is cut to it, which gives a capsule, or a circle when
    // the sides are equal.
    const float r = std::min(radius, std::min(w, h) / 2);
    const float qx = std::fabs(px - cx) - (w / 2 - r);
    const float qy = std::fabs(py - cy) - (h / 2 - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // Negative inside and zero on the edge, so coverage is 0.5 on the edge, 1 from half a pixel
    // inside and 0 from half a pixel outside.
    const float distance = outside + std::min(std::max(qx, qy), 0.0f) - r;
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

void Canvas::fillRoundRect(const float x, const float y, const float w, const float h,
                           const float radius, const Rgba color) {
    // The bounds are widened to take in the soft edge and clipped to the canvas; coverage is
    // sampled at pixel centres.
    for (int py = std::max(0, static_cast<int>(y) - 1);
         py < std::min(m_height, static_cast<int>(y + h) + 2); ++py) {
        for (int px = std::max(0, static_cast<int>(x) - 1);
             px < std::min(m_width, static_cast<int>(x + w) + 2); ++px) {
            blend(px, py, color, roundRectCoverage(px + 0.5f, py + 0.5f, x, y, w, h, radius));
        }
    }
}

void Canvas::strokeRoundRect(const float x, const float y, const float w, const float h,
                             const float radius, const float t, const Rgba color) {
    for (int py = std::max(0, static_cast<int>(y) - 1);
         py < std::min(m_height, static_cast<int>(y + h) + 2); ++py) {
        for (int px = std::max(0, static_cast<int>(x) - 1);
             px < std::min(m_width, static_cast<int>(x + w) + 2); ++px) {
            const float outer = roundRectCoverage(px + 0.5f, py + 0.5f, x, y, w, h, radius);
            // The inner shape is the outer one shrunk by t, radius included, so the ring lies
            // inside the rectangle and keeps its thickness round the corners.
            const float inner = roundRectCoverage(px + 0.5f, py + 0.5f, x + t, y + t, w - 2 * t,
                                                  h - 2 * t, std::max(0.0f, radius - t));
            blend(px, py, color, outer - inner);
        }
    }
}

void Canvas::fillCircle(const float cx, const float cy, const float radius, const Rgba color) {
    fillRoundRect(cx - radius, cy - radius, 2 * radius, 2 * radius, radius, color);
}

void Canvas::fillPolygon(const std::vector<std::pair<float, float>>& points, const Rgba color) {
    if (points.size() < 3) return;
    float minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
    for (const auto& [px, py] : points) {
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // Even-odd rule for one sample point.
    auto inside = [&points](const float sx, const float sy) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            // Using > on both ends counts a shared vertex once and skips horizontal edges, so yj -
            // yi is never zero in the division.
            if ((yi > sy) != (yj > sy) && sx < (xj - xi) * (sy - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    for (int py = std::max(0, static_cast<int>(minY));
         py <= std::min(m_height - 1, static_cast<int>(maxY)); ++py) {
        for (int px = std::max(0, static_cast<int>(minX));
             px <= std::min(m_width - 1, static_cast<int>(maxX)); ++px) {
            // Samples a 4 by 4 grid within the pixel; 8 hits give coverage 0.5.
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(px + (sx + 0.5f) / 4, py + (sy + 0.5f) / 4)) ++hits;
            blend(px, py, color, hits / 16.0f);
        }
    }
}

void Canvas::verticalGradient(const Rgba top, const Rgba bottom) {
    for (int y = 0; y < m_height; ++y) {
        // The first row gets exactly top and the last exactly bottom; a canvas one row high would
        // otherwise divide by zero.
        const float t = m_height > 1 ? static_cast<float>(y) / (m_height - 1) : 0.0f;
        auto lerp = [t](const Uint8 a, const Uint8 b) {
            return static_cast<Uint8>(std::lround(a + (b - a) * t));
        };
        const Rgba row{lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b),
                       lerp(top.a, bottom.a)};
        for (int x = 0; x < m_width; ++x) blend(x, y, row, 1.0f);
    }
}

void Canvas::grain(const int amount, unsigned seed) {
    for (int y = 0; y < m_height; ++y) {
        auto* const row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(m_surface->pixels) +
                                                    y * m_surface->pitch);
        for (int x = 0; x < m_width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // With amount 3 this is a remainder by 7 minus 3, so -3 to 3; amount must not be
            // negative. The upper bits are used because the low bits of such a generator repeat
            // quickly. One delta serves all three channels, so the noise is grey.
            const int delta = static_cast<int>((seed >> 16) % (2 * amount + 1)) - amount;
            Uint32 p = row[x];
            Uint32 out = p & 0xFF000000u;
            for (const int shift : {16, 8, 0}) {
                const int c = std::clamp(static_cast<int>((p >> shift) & 0xFF) + delta, 0, 255);
                out |= static_cast<Uint32>(c) << shift;
            }
            row[x] = out;
        }
    }
}

void Canvas::vignette(const float strength) {
    const float cx = m_width / 2.0f, cy = m_height / 2.0f;
    const float reach = std::hypot(cx, cy);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // Runs from 0 at the centre to 1 at the corners. With strength 0.4, black covers 10
            // per cent halfway out and 40 per cent at a corner.
            const float d = std::hypot(x - cx, y - cy) / reach;
            blend(x, y, Rgba{0, 0, 0, 255}, strength * d * d);
        }
    }
}

void Canvas::text(TTF_Font* font, const std::string& utf8, const Rgba color, const float cx,
                  const float cy, const float maxWidth) {
    if (font == nullptr || utf8.empty()) return;
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{color.r, color.g, color.b, color.a});
    if (rendered == nullptr) return;
    SDL_Rect target{0, 0, rendered->w, rendered->h};
    // Text that is too wide is shrunk in proportion: 200 by 50 with a limit of 100 becomes 100 by
    // 25. A limit of 0 or less means none.
    if (maxWidth > 0 && rendered->w > maxWidth) {
        target.w = static_cast<int>(maxWidth);
        target.h = rendered->h * target.w / rendered->w;
    }
    target.x = static_cast<int>(std::lround(cx - target.w / 2.0f));
    target.y = static_cast<int>(std::lround(cy - target.h / 2.0f));
    SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_BLEND);
    SDL_BlitScaled(rendered, nullptr, m_surface, &target);
    SDL_FreeSurface(rendered);
}

void Canvas::blit(const Canvas& source, const int x, const int y) {
    SDL_Rect target{x, y, source.width(), source.height()};
    // Copies alpha as it is, so soft edges reach the target unchanged. The mode stays set on the
    // source's surface, although source is const.
    SDL_SetSurfaceBlendMode(source.surface(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source.surface(), nullptr, m_surface, &target);
}

bool Canvas::savePng(const std::string& path) const {
    return IMG_SavePNG(m_surface, path.c_str()) == 0;
}
