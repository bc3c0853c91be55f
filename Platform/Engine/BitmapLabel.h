#pragma once
// Text drawn from a bitmap font (BitmapFont.h): each character a cut of one
// of the font's page pictures, tinted by the node colour. Lines break at
// '\n' and are aligned within the widest; the label is as large as its text
// and anchored at its centre. A font that cannot be read leaves the label
// empty (the fault is logged).

#include <memory>
#include <string>
#include <vector>

#include "Engine/BitmapFont.h"
#include "Engine/Node.h"
#include "Engine/Picture.h"

namespace engine {

class BitmapLabel : public Node {
public:
    static constexpr size_t kMaxChars = 4096;

    static std::shared_ptr<BitmapLabel> create(const std::string& text, const std::string& font,
                                               HAlign align = HAlign::Center);
    BitmapLabel();
    const char* kind() const override { return "BitmapLabel"; }

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const std::string& fontFile() const { return m_fontFile; }
    // False (and the label empty) when the font cannot be read.
    bool setFont(const std::string& file);
    bool hasFont() const { return m_font != nullptr; }
    HAlign align() const { return m_align; }
    void setAlign(HAlign align);
    const BitmapTextLayout& layout() const { return m_layout; }

    void draw(RenderContext& ctx) const override;

protected:
    BitmapLabel(const BitmapLabel&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new BitmapLabel(*this)); }

private:
    void relayout();

    std::string m_text;
    std::string m_fontFile;
    std::shared_ptr<const BitmapFont> m_font;
    std::vector<Picture> m_pages;  // held while the label lives
    HAlign m_align = HAlign::Center;
    BitmapTextLayout m_layout;
};

}  // namespace engine
