/*
 * Paints a coloured rectangle over its own size and hands blocked touches to the delegate. The
 * create with a size builds on the shorter one, which sets colour and alpha.
 */
#include "Global/NoTouchLayerColor.h"

#include "Engine/RenderContext.h"

std::shared_ptr<NoTouchLayerColor> NoTouchLayerColor::create(const engine::Color3 color,
                                                             const uint8_t alpha) {
    auto layer = std::make_shared<NoTouchLayerColor>();
    layer->m_fillColor = color;
    layer->m_fillAlpha = alpha;
    return layer;
}

std::shared_ptr<NoTouchLayerColor> NoTouchLayerColor::create(const engine::Color3 color,
                                                             const uint8_t alpha, const float width,
                                                             const float height) {
    auto layer = create(color, alpha);
    layer->setSize({width, height});
    return layer;
}

NoTouchLayerColor::NoTouchLayerColor() {
    setBlocksTouches(true);
    setBlockedTouchHandler([this](const engine::Touch& touch) { m_delegate.notify(touch); });
}

void NoTouchLayerColor::draw(engine::RenderContext& ctx) const {
    // Scales the fill's alpha by the context's opacity: 128 under an opacity of 128 gives 16384 /
    // 255 = 64, and an opacity of 255 leaves it unchanged.
    const int alpha = m_fillAlpha * ctx.opacity() / 255;
    ctx.fill(engine::Rect(0, 0, size().width, size().height), m_fillColor,
             static_cast<uint8_t>(alpha));
}
