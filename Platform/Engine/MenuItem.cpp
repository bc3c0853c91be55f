/*
 * Keeps a button's pictures, title and callback, and draws the picture that fits its state. Menu
 * sets the pressed flag and calls activate; both activate and draw also check the enabled flag.
 */
#include "Engine/MenuItem.h"

#include "Engine/RenderContext.h"
#include "Engine/TextMetrics.h"

namespace engine {

std::shared_ptr<MenuItem> MenuItem::create(const std::string& normal, const std::string& pressed,
                                           const std::string& disabled, Callback callback) {
    auto m = std::make_shared<MenuItem>();
    m->setPictures(normal, pressed, disabled);
    m->setCallback(std::move(callback));
    return m;
}

MenuItem::MenuItem() {
    setAnchor({0.5f, 0.5f});
}

void MenuItem::setPictures(const std::string& normal, const std::string& pressed,
                           const std::string& disabled) {
    m_normal = Picture::resolve(normal);
    m_pressedPic = Picture::resolve(pressed);
    m_disabled = Picture::resolve(disabled);
    // Without a normal picture the size stays as it was.
    if (!m_normal.empty()) setSize(m_normal.size());
}

void MenuItem::setTitle(const std::string& title, const float fontSize) {
    m_title = title;
    m_titleSize = fontSize;
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    const Callback fn = m_callback;  // the callback may remove this item
    // Keeps the item alive until the callback returns; lock gives null instead of throwing when no
    // shared_ptr owns the item.
    const NodePtr hold = weak_from_this().lock();
    fn(*this);
}

void MenuItem::draw(RenderContext& ctx) const {
    const Picture* p = &m_normal;
    if (!m_enabled && !m_disabled.empty()) p = &m_disabled;
    if (m_enabled && m_pressed && !m_pressedPic.empty()) p = &m_pressedPic;
    const Rect box(0, 0, size().width, size().height);
    if (!p->empty()) {
        const bool tinted = m_enabled && m_pressed;
        const Color3 c = ctx.color();
        // Each channel is scaled by tint / 255 and truncated: 200 with a tint of 128 gives 25600 /
        // 255 = 100. White changes nothing.
        const Color3 look = tinted ? Color3{static_cast<uint8_t>(c.r * m_pressedTint.r / 255),
                                            static_cast<uint8_t>(c.g * m_pressedTint.g / 255),
                                            static_cast<uint8_t>(c.b * m_pressedTint.b / 255)}
                                   : c;
        ctx.picture(p->texture, p->frame, p->source, box, flipX(), flipY(), look, ctx.opacity());
    }
    if (!m_title.empty()) {
        const TextMetrics& m = TextMetrics::current();
        const float w = m.width(m_title, m_titleSize, "");
        const float h = m.lineHeight(m_titleSize, "");
        ctx.text(m_title, m_titleSize, "",
                 Rect((box.size.width - w) / 2, (box.size.height - h) / 2, w, h), HAlign::Center,
                 ctx.color());
    }
}

}  // namespace engine
