#pragma once
// Text in a system font: size, colour (the node colour), an optional box with
// horizontal and vertical alignment, and wrapping inside the box width.
// Without a box the label is as large as its text. Anchored at its centre.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Node.h"
#include "Engine/TextLayout.h"

namespace engine {

class Label : public Node {
public:
    static std::shared_ptr<Label> create(const std::string& text = "", float fontSize = 24,
                                         const std::string& font = "");
    Label();
    const char* kind() const override { return "Label"; }

    const std::string& text() const { return m_layout.text; }
    void setText(const std::string& text);
    float fontSize() const { return m_layout.fontSize; }
    void setFontSize(float size);
    const std::string& font() const { return m_layout.font; }
    void setFont(const std::string& font);
    // A zero width means no box; a zero height grows with the text.
    Size box() const { return m_layout.box; }
    void setBox(Size box);
    HAlign align() const { return m_layout.align; }
    void setAlign(HAlign a) { m_layout.align = a; }
    VAlign valign() const { return m_layout.valign; }
    void setVAlign(VAlign a) { m_layout.valign = a; }
    bool wraps() const { return m_layout.wrap; }
    void setWrap(bool on);
    // The lines as laid out.
    const std::vector<std::string>& lines() const { return m_layout.lines; }

    void draw(RenderContext& ctx) const override;

protected:
    Label(const Label&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new Label(*this)); }

private:
    void relayout() { setSize(m_layout.layout()); }
    TextLayout m_layout;
};

}  // namespace engine
