/*
 * Keeps the text and its settings in one TextLayout and measures it again after each change that
 * can alter its size, which also resizes the node. Drawing uses that stored layout, and alignment
 * is read only then.
 */
#include "Engine/Label.h"

#include <algorithm>
#include <cmath>

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<Label> Label::create(const std::string& text, const float fontSize,
                                     const std::string& font) {
    auto l = std::make_shared<Label>();
    // Written straight into the layout, so the single relayout in setFontSize covers font, text
    // and size together.
    l->m_layout.font = font;
    l->m_layout.text = text;
    l->setFontSize(fontSize);
    return l;
}

Label::Label() {
    setAnchor({0.5f, 0.5f});
    relayout();
}

void Label::setText(const std::string& text) {
    m_layout.text = text;
    relayout();
}

void Label::setFontSize(const float size) {
    // Clamping would let NaN through, hence the test first: 900 becomes 512, NaN becomes 24.
    m_layout.fontSize = std::isfinite(size) ? std::clamp(size, 1.0f, 512.0f) : 24.0f;
    relayout();
}

void Label::setFont(const std::string& font) {
    m_layout.font = font;
    relayout();
}

void Label::setBox(const Size box) {
    m_layout.box = {std::isfinite(box.width) ? std::max(0.0f, box.width) : 0,
                    std::isfinite(box.height) ? std::max(0.0f, box.height) : 0};
    relayout();
}

void Label::setWrap(const bool on) {
    m_layout.wrap = on;
    relayout();
}

void Label::draw(RenderContext& ctx) const {
    m_layout.draw(ctx, size(), ctx.color());
}

}  // namespace engine
