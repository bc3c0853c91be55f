#pragma once
// Points, sizes, rectangles, colours and 2D affine transforms. Design space is
// 1280 x 800 with the origin at the bottom left, y up.

#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(const float px, const float py) : x(px), y(py) {}
    constexpr Vec2 operator+(const Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(const float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Size {
    float width = 0;
    float height = 0;
    constexpr Size() = default;
    constexpr Size(const float w, const float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(const float x, const float y, const float w, const float h)
        : origin(x, y), size(w, h) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr Vec2 center() const {
        return {origin.x + size.width / 2, origin.y + size.height / 2};
    }
    // Edges included.
    constexpr bool contains(const Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool intersects(const Rect& o) const {
        return !(o.minX() > maxX() || o.maxX() < minX() || o.minY() > maxY() || o.maxY() < minY());
    }
    // The common part (zero size when apart).
    Rect intersection(const Rect& o) const;
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3 {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr bool operator==(const Color3&) const = default;
};

namespace colors {
inline constexpr Color3 kWhite{255, 255, 255};
inline constexpr Color3 kBlack{0, 0, 0};
inline constexpr Color3 kRed{255, 0, 0};
inline constexpr Color3 kGreen{0, 255, 0};
inline constexpr Color3 kYellow{255, 255, 0};
}  // namespace colors

// | a c tx |
// | b d ty |
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translation(float x, float y);
    static Affine scaling(float sx, float sy);
    // Clockwise rotation in degrees (screen convention: positive turns right).
    static Affine rotation(float degrees);

    // this * o: o is applied first.
    Affine operator*(const Affine& o) const;
    Vec2 apply(Vec2 p) const;
    Affine inverse() const;
};

// The axis-aligned box around a rectangle mapped by a transform.
Rect transformRect(const Rect& r, const Affine& t);

}  // namespace engine
