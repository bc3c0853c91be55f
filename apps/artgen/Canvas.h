#pragma once
// A picture being drawn: an ARGB surface with a few anti-aliased shapes and text.

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <utility>
#include <vector>

struct Rgba {
    Uint8 r = 0, g = 0, b = 0, a = 255;
};

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    SDL_Surface* surface() const { return m_surface; }

    void fill(Rgba color);
    // Rounded rectangle in pixel space (origin top left); radius 0 for sharp corners.
    void fillRoundRect(float x, float y, float w, float h, float radius, Rgba color);
    void strokeRoundRect(float x, float y, float w, float h, float radius, float thickness,
                         Rgba color);
    void fillCircle(float cx, float cy, float radius, Rgba color);
    void verticalGradient(Rgba top, Rgba bottom);
    // Adds grain: every pixel's colour moves by up to amount (seeded, reproducible).
    void grain(int amount, unsigned seed);
    // Darkens towards the edges.
    void vignette(float strength);
    // A polygon in pixel space (origin top left), edges smoothed by 4 x 4 samples.
    void fillPolygon(const std::vector<std::pair<float, float>>& points, Rgba color);
    // Text centred on (cx, cy); scaled down to fit maxWidth when given.
    void text(TTF_Font* font, const std::string& utf8, Rgba color, float cx, float cy,
              float maxWidth = 0);
    // Copies another canvas with its alpha at (x, y).
    void blit(const Canvas& source, int x, int y);
    bool savePng(const std::string& path) const;

private:
    void blend(int x, int y, Rgba color, float coverage);
    // Coverage of a pixel by a rounded rectangle grown by `grow`.
    static float roundRectCoverage(float px, float py, float x, float y, float w, float h,
                                   float radius);

    int m_width;
    int m_height;
    SDL_Surface* m_surface;
};
