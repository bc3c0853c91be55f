/*
 * Fills the node's own rectangle, with colour and opacity kept as node properties.
 */
#include "Engine/ColorLayer.h"

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<ColorLayer> ColorLayer::create(const Color3 color, const uint8_t opacity) {
    auto l = std::make_shared<ColorLayer>();
    l->setColor(color);
    l->setOpacity(opacity);
    return l;
}

std::shared_ptr<ColorLayer> ColorLayer::create(const Color3 color, const uint8_t opacity,
                                               const Size size) {
    // The shorter form sets colour and opacity; the size is set last and replaces the one the
    // layer started with.
    auto l = create(color, opacity);
    l->setSize(size);
    return l;
}

void ColorLayer::draw(RenderContext& ctx) const {
    ctx.fill(Rect(0, 0, size().width, size().height));
}

}  // namespace engine
