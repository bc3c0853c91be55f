/*
 * Paints an optional colour fill and then an optional picture over it, both across the node's
 * whole rectangle.
 */
#include "Engine/Panel.h"

#include "Engine/RenderContext.h"

namespace engine {

namespace {
// Multiplies two values on a 0 to 255 scale, rounding to nearest: 100 and 150 give 15127 / 255 =
// 59, where plain division would give 58.
uint8_t mul(const uint8_t a, const uint8_t b) {
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}
}  // namespace

std::shared_ptr<Panel> Panel::create(const Size size) {
    auto p = std::make_shared<Panel>();
    p->setSize(size);
    return p;
}

void Panel::setBackgroundColor(const Color3 color, const uint8_t opacity) {
    m_fill = Fill{color, opacity};
}

void Panel::setBackgroundPicture(const std::string& picture, const bool sliced,
                                 const Insets insets) {
    m_picture = Picture::resolve(picture);
    m_sliced = sliced;
    m_insets = insets;
}

void Panel::draw(RenderContext& ctx) const {
    const Rect box(0, 0, size().width, size().height);
    if (m_fill) ctx.fill(box, m_fill->color, mul(m_fill->opacity, ctx.opacity()));
    // The fill is already drawn, so a panel without a picture still shows its colour.
    if (m_picture.empty()) return;
    if (m_sliced)
        NineSlice::drawSliced(ctx, m_picture, m_insets, box);
    else
        ctx.picture(m_picture.texture, m_picture.frame, m_picture.source, box, flipX(), flipY());
}

}  // namespace engine
