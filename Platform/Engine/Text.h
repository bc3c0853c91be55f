#pragma once
// A text widget (the layout files' labels): like Label, as a widget so that
// it can take touches. Anchored at its centre.

#include <memory>
#include <string>

#include "Engine/TextLayout.h"
#include "Engine/Widget.h"

namespace engine {

class Text : public Widget {
public:
    static std::shared_ptr<Text> create(const std::string& text = "", float fontSize = 24);
    Text();
    const char* kind() const override { return "Text"; }

    const std::string& text() const { return m_layout.text; }
    void setText(const std::string& text);
    float fontSize() const { return m_layout.fontSize; }
    void setFontSize(float size);
    void setFont(const std::string& font);
    // A zero width means no box; a zero height grows with the text.
    void setBox(Size box);
    void setAlign(HAlign h, VAlign v);
    const std::vector<std::string>& lines() const { return m_layout.lines; }

    void draw(RenderContext& ctx) const override;

protected:
    Text(const Text&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new Text(*this)); }

private:
    void relayout() { setSize(m_layout.layout()); }
    TextLayout m_layout;
};

}  // namespace engine
