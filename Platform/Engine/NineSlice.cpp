/*
 * Draws a picture as a three-by-three grid whose source cuts come from the insets and whose
 * destination cuts come from the target box. drawSliced does the work from its arguments alone, so
 * it needs no node; draw passes it the node's own picture, insets and size.
 */
#include "Engine/NineSlice.h"

#include <algorithm>

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<NineSlice> NineSlice::create(const std::string& picture, const Insets insets,
                                             const Size size) {
    auto n = std::make_shared<NineSlice>();
    n->setPicture(picture);
    n->setInsets(insets);
    n->setSize(size);
    return n;
}

NineSlice::NineSlice() {
    setAnchor({0.5f, 0.5f});
}

void NineSlice::setPicture(const std::string& picture) {
    m_picture = Picture::resolve(picture);
    // Only a node without a size takes the picture's; create sets the requested size afterwards,
    // so that one wins.
    if (size() == Size{}) setSize(m_picture.size());
}

void NineSlice::draw(RenderContext& ctx) const {
    drawSliced(ctx, m_picture, m_insets, Rect(0, 0, size().width, size().height));
}

void NineSlice::drawSliced(RenderContext& ctx, const Picture& picture, Insets in,
                           const Rect local) {
    if (picture.empty()) return;
    const Rect src = picture.source;
    if (picture.missing() || src.size.width <= 0 || src.size.height <= 0) {
        ctx.picture(picture.texture, picture.frame, src, local);
        return;
    }
    if (in.isZero())
        in = {src.size.width / 3, src.size.height / 3, src.size.width / 3, src.size.height / 3};
    // Insets no larger than the picture or the box allow.
    in.left = std::clamp(in.left, 0.0f, src.size.width);
    // Left is clamped first and right gets what remains: a source 30 wide with insets 20 and 20
    // ends with 20 and 10.
    in.right = std::clamp(in.right, 0.0f, src.size.width - in.left);
    in.top = std::clamp(in.top, 0.0f, src.size.height);
    in.bottom = std::clamp(in.bottom, 0.0f, src.size.height - in.top);
    // Corners shrink only when both together exceed the box: insets 20 and 20 in a width of 20
    // give 20 / 40 = 0.5, so two columns of 10 and no centre.
    const float scaleX = in.left + in.right > local.size.width && in.left + in.right > 0
                             ? local.size.width / (in.left + in.right)
                             : 1.0f;
    const float scaleY = in.top + in.bottom > local.size.height && in.top + in.bottom > 0
                             ? local.size.height / (in.top + in.bottom)
                             : 1.0f;
    // Source columns and rows (picture space, y down) and destination ones (y up).
    const float sx[4] = {src.minX(), src.minX() + in.left, src.maxX() - in.right, src.maxX()};
    const float sy[4] = {src.minY(), src.minY() + in.top, src.maxY() - in.bottom, src.maxY()};
    const float dx[4] = {local.minX(), local.minX() + in.left * scaleX,
                         local.maxX() - in.right * scaleX, local.maxX()};
    // Runs from top to bottom to match the source rows, so row 0 is the top in both; the lower
    // edge of a destination cell is therefore dy[row + 1].
    const float dy[4] = {local.maxY(), local.maxY() - in.top * scaleY,
                         local.minY() + in.bottom * scaleY, local.minY()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const float sw = sx[col + 1] - sx[col];
            const float sh = sy[row + 1] - sy[row];
            const float dw = dx[col + 1] - dx[col];
            const float dh = dy[row] - dy[row + 1];
            // Zero insets or a box filled by its corners leave empty cells, which are not drawn.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            ctx.picture(picture.texture, picture.frame, Rect(sx[col], sy[row], sw, sh),
                        Rect(dx[col], dy[row + 1], dw, dh));
        }
}

}  // namespace engine
