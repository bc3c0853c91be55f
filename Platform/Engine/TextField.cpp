/*
 * Holds an editable line of text and tracks which field has the keyboard. Text that is set or
 * inserted goes through fitted, which enforces both limits. A single pointer shared by all fields
 * marks the attached one; attach and detach move it and fire the matching events.
 */
#include "Engine/TextField.h"

#include <algorithm>
#include <cmath>

#include "Engine/RenderContext.h"
#include "Engine/Utf8.h"

namespace engine {
namespace {
// Does not own the field; the destructor clears it so that it never outlives its target.
TextField* g_attached = nullptr;
}

std::shared_ptr<TextField> TextField::create(const std::string& placeholder, const float fontSize) {
    auto t = std::make_shared<TextField>();
    t->setPlaceholder(placeholder);
    t->setFontSize(fontSize);
    return t;
}

TextField::TextField() {
    setAnchor({0.5f, 0.5f});
    setTouchEnabled(true);
    setSize({200, 40});
}

// The attachment belongs to an address, not to a value, so a clone starts without the keyboard.
TextField::TextField(const TextField& o)
    : Widget(o),
      m_text(o.m_text),
      m_placeholder(o.m_placeholder),
      m_placeholderColor(o.m_placeholderColor),
      m_maxLength(o.m_maxLength),
      m_password(o.m_password),
      m_fontSize(o.m_fontSize) {}

TextField::~TextField() {
    if (g_attached == this) g_attached = nullptr;
}

std::string TextField::fitted(const std::string& text) const {
    // A character takes at most four bytes, so 1024 characters always fit in 4096 bytes.
    std::string t = text.size() > kMaxBytes ? utf8::prefix(text, kMaxBytes / 4) : text;
    if (m_maxLength > 0 && utf8::length(t) > m_maxLength) t = utf8::prefix(t, m_maxLength);
    return t;
}

void TextField::setText(const std::string& text) {
    m_text = fitted(text);
}

void TextField::setMaxLength(const size_t n) {
    m_maxLength = n;
    m_text = fitted(m_text);
}

void TextField::setFontSize(const float size) {
    m_fontSize = std::isfinite(size) ? std::clamp(size, 1.0f, 512.0f) : 24.0f;
}

void TextField::attach() {
    if (g_attached == this) return;
    // The former field fires TextDetached before this one fires TextAttached.
    if (g_attached) g_attached->detach();
    g_attached = this;
    fire(WidgetEvent::TextAttached);
}

void TextField::detach() {
    if (g_attached != this) return;
    // Cleared before the event, so a handler already sees the field as detached.
    g_attached = nullptr;
    fire(WidgetEvent::TextDetached);
}

bool TextField::isAttached() const {
    return g_attached == this;
}

TextField* TextField::attached() {
    return g_attached;
}

bool TextField::insertText(const std::string& text) {
    const std::string next = fitted(m_text + text);
    // With a maximum of 5, "abcd" plus "xyz" becomes "abcdx". Once full, nothing grows, so no
    // event fires.
    if (next.size() <= m_text.size()) return false;
    m_text = next;
    fire(WidgetEvent::TextInserted);
    return true;
}

void TextField::deleteBackward() {
    const size_t n = utf8::length(m_text);
    if (n == 0) return;
    m_text = utf8::prefix(m_text, n - 1);
    fire(WidgetEvent::TextDeleted);
}

void TextField::onRelease(const Touch&, const bool inside) {
    if (inside && isEnabled()) attach();
}

void TextField::draw(RenderContext& ctx) const {
    TextLayout l;
    l.fontSize = m_fontSize;
    l.wrap = false;
    l.box = size();
    l.valign = VAlign::Center;
    Color3 color = ctx.color();
    if (m_text.empty()) {
        l.text = m_placeholder;
        color = m_placeholderColor;
    } else {
        // One star per character, not per byte.
        l.text = m_password ? std::string(utf8::length(m_text), '*') : m_text;
    }
    l.layout();
    l.draw(ctx, size(), color);
}

}  // namespace engine
