#pragma once
// A button: a picture for each of normal, pressed and disabled (a missing one
// shows the normal picture), an optional title, optionally nine-sliced to its
// size. Touch-enabled; a click runs the click handler. A disabled button
// takes no touches and shows its disabled look. Anchored at its centre.

#include <memory>
#include <string>

#include "Engine/NineSlice.h"
#include "Engine/TextLayout.h"
#include "Engine/Widget.h"

namespace engine {

class Button : public Widget {
public:
    static std::shared_ptr<Button> create(const std::string& normal,
                                          const std::string& pressed = "",
                                          const std::string& disabled = "");
    Button();
    const char* kind() const override { return "Button"; }

    void setPictures(const std::string& normal, const std::string& pressed,
                     const std::string& disabled);
    const std::string& normalPicture() const { return m_normal.name; }
    const std::string& pressedPicture() const { return m_pressed.name; }
    const std::string& disabledPicture() const { return m_disabled.name; }
    void setSliced(bool sliced, Insets insets = {});

    void setTitle(const std::string& title);
    const std::string& title() const { return m_title.text; }
    void setTitleColor(Color3 c) { m_titleColor = c; }
    Color3 titleColor() const { return m_titleColor; }
    void setTitleSize(float size);

    // The picture the button shows now.
    const Picture& currentPicture() const;

    void draw(RenderContext& ctx) const override;

protected:
    Button(const Button&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new Button(*this)); }

private:
    Picture m_normal, m_pressed, m_disabled;
    bool m_sliced = false;
    Insets m_insets;
    TextLayout m_title;
    Color3 m_titleColor;
};

}  // namespace engine
