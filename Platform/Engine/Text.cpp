/*
 * Feeds its properties into a TextLayout and sizes the node from the result. Setters that can
 * change the lines or their extent call relayout at once, so draw uses the stored lines as they
 * are.
 */
#include "Engine/Text.h"

#include <algorithm>
#include <cmath>

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<Text> Text::create(const std::string& text, const float fontSize) {
    auto t = std::make_shared<Text>();
    t->m_layout.text = text;
    t->setFontSize(fontSize);
    return t;
}

Text::Text() {
    setAnchor({0.5f, 0.5f});
    relayout();
}

void Text::setText(const std::string& text) {
    m_layout.text = text;
    relayout();
}

void Text::setFontSize(const float size) {
    // NaN and infinity become 24; a size of 0 becomes 1.
    m_layout.fontSize = std::isfinite(size) ? std::clamp(size, 1.0f, 512.0f) : 24.0f;
    relayout();
}

void Text::setFont(const std::string& font) {
    m_layout.font = font;
    relayout();
}

void Text::setBox(const Size box) {
    m_layout.box = {std::isfinite(box.width) ? std::max(0.0f, box.width) : 0,
                    std::isfinite(box.height) ? std::max(0.0f, box.height) : 0};
    relayout();
}

void Text::setAlign(const HAlign h, const VAlign v) {
    // Alignment is read only while drawing, so the lines and the size stay valid.
    m_layout.align = h;
    m_layout.valign = v;
}

void Text::draw(RenderContext& ctx) const {
    m_layout.draw(ctx, size(), ctx.color());
}

}  // namespace engine
