/*
 * Does the rectangle and affine arithmetic for design space, where y points up.
 */
#include "Engine/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect Rect::intersection(const Rect& o) const {
    const float x0 = std::max(minX(), o.minX());
    const float y0 = std::max(minY(), o.minY());
    const float x1 = std::min(maxX(), o.maxX());
    const float y1 = std::min(maxY(), o.maxY());
    // Rectangles that only share an edge land here with zero size, although intersects counts them
    // as touching.
    if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Affine Affine::translation(const float x, const float y) {
    return {1, 0, 0, 1, x, y};
}

Affine Affine::scaling(const float sx, const float sy) {
    return {sx, 0, 0, sy, 0, 0};
}

Affine Affine::rotation(const float degrees) {
    // With y up a positive angle turns left, hence the minus sign. For 90 degrees cs is 0 and sn
    // is -1, so the point (1, 0) goes to (0, -1), a turn to the right.
    const float rad = -degrees * static_cast<float>(M_PI) / 180.0f;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    return {cs, sn, -sn, cs, 0, 0};
}

Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Vec2 Affine::apply(const Vec2 p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0, has no inverse; the all-zero
    // result sends every point to the origin.
    if (det == 0 || !std::isfinite(det)) return {0, 0, 0, 0, 0, 0};
    const float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect transformRect(const Rect& r, const Affine& t) {
    // All four corners are needed, since after a rotation any of them can be the outermost.
    const Vec2 p[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                       t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace engine
