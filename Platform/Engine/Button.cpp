/*
 * Draws one of three pictures according to the widget's state, stretched or nine-sliced over the
 * button's box, and then the title on top. Setting pictures or slicing may resize the button,
 * while the title is laid out again at draw time, so it follows whatever size the button has by
 * then.
 */
#include "Engine/Button.h"

#include <algorithm>
#include <cmath>

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled) {
    auto b = std::make_shared<Button>();
    b->setPictures(normal, pressed, disabled);
    return b;
}

Button::Button() {
    setAnchor({0.5f, 0.5f});
    setTouchEnabled(true);
    m_title.align = HAlign::Center;
    m_title.valign = VAlign::Center;
    m_title.wrap = false;
}

void Button::setPictures(const std::string& normal, const std::string& pressed,
                         const std::string& disabled) {
    m_normal = Picture::resolve(normal);
    m_pressed = Picture::resolve(pressed);
    m_disabled = Picture::resolve(disabled);
    // An unsliced button takes the size of its normal picture; a sliced one, or one whose picture
    // did not resolve, keeps the size it had.
    if (!m_sliced && !m_normal.empty()) setSize(m_normal.size());
}

void Button::setSliced(const bool sliced, const Insets insets) {
    m_sliced = sliced;
    m_insets = insets;
    if (!m_sliced && !m_normal.empty()) setSize(m_normal.size());
}

void Button::setTitle(const std::string& title) {
    m_title.text = title;
    m_title.layout();
}

void Button::setTitleSize(const float size) {
    // Clamping does not remove NaN, so non-finite sizes become 24 first; 0 becomes 1 and 1000
    // becomes 512.
    m_title.fontSize = std::isfinite(size) ? std::clamp(size, 1.0f, 512.0f) : 24.0f;
    m_title.layout();
}

const Picture& Button::currentPicture() const {
    // The disabled look wins over the highlight. Without a disabled picture the choice falls
    // through to the pressed or normal one.
    if ((!isEnabled() || !isBright()) && !m_disabled.empty()) return m_disabled;
    if (isHighlighted() && !m_pressed.empty()) return m_pressed;
    return m_normal;
}

void Button::draw(RenderContext& ctx) const {
    const Rect box(0, 0, size().width, size().height);
    const Picture& p = currentPicture();
    if (!p.empty()) {
        if (m_sliced)
            NineSlice::drawSliced(ctx, p, m_insets, box);
        else
            ctx.picture(p.texture, p.frame, p.source, box, flipX(), flipY());
    }
    if (!m_title.text.empty()) {
        // Drawing is const, so the box is set on a copy and m_title stays as it was.
        TextLayout centred = m_title;
        centred.box = size();
        centred.layout();
        centred.draw(ctx, size(), m_titleColor);
    }
}

}  // namespace engine
