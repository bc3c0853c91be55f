#pragma once
// A touchable item of a Menu: a picture per state (normal, pressed, disabled;
// a missing state shows the normal one), an optional title, a callback.
// Its size follows the normal picture unless set. Anchored at its centre.

#include <functional>
#include <memory>
#include <string>

#include "Engine/Node.h"
#include "Engine/Picture.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem&)>;

    static std::shared_ptr<MenuItem> create(const std::string& normal,
                                            const std::string& pressed = "",
                                            const std::string& disabled = "",
                                            Callback callback = {});
    MenuItem();
    const char* kind() const override { return "MenuItem"; }

    void setPictures(const std::string& normal, const std::string& pressed,
                     const std::string& disabled);
    void setTitle(const std::string& title, float fontSize = 24);
    const std::string& title() const { return m_title; }
    void setCallback(Callback fn) { m_callback = std::move(fn); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(const bool on) { m_enabled = on; }
    bool isPressed() const { return m_pressed; }
    void setPressed(const bool on) { m_pressed = on; }
    // While pressed (and enabled) its picture is drawn tinted by this colour.
    void setPressedTint(const Color3 tint) { m_pressedTint = tint; }
    Color3 pressedTint() const { return m_pressedTint; }
    // Runs the callback (the menu does this on a completed tap).
    void activate();

    void draw(RenderContext& ctx) const override;

protected:
    MenuItem(const MenuItem&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new MenuItem(*this)); }

private:
    Picture m_normal, m_pressedPic, m_disabled;
    std::string m_title;
    float m_titleSize = 24;
    Callback m_callback;
    bool m_enabled = true;
    bool m_pressed = false;
    Color3 m_pressedTint = colors::kWhite;
};

}  // namespace engine
