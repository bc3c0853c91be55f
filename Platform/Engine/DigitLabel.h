#pragma once
// Text drawn from a strip of equal cells in one picture: the cell of a
// character c is c - first, counted left to right and then down the rows.
// Characters without a cell leave a gap. The text is kept as given and can
// be read back. Anchored at its bottom left.

#include <memory>
#include <string>

#include "Engine/Node.h"
#include "Engine/Picture.h"

namespace engine {

class DigitLabel : public Node {
public:
    static constexpr size_t kMaxChars = 256;

    static std::shared_ptr<DigitLabel> create(const std::string& text, const std::string& picture,
                                              int cellWidth, int cellHeight, char first);
    DigitLabel();
    const char* kind() const override { return "DigitLabel"; }

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    void setStrip(const std::string& picture, int cellWidth, int cellHeight, char first);
    const std::string& pictureName() const { return m_picture.name; }
    int cellWidth() const { return m_cellW; }
    int cellHeight() const { return m_cellH; }
    char firstChar() const { return m_first; }

    void draw(RenderContext& ctx) const override;

protected:
    DigitLabel(const DigitLabel&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new DigitLabel(*this)); }

private:
    void relayout();

    std::string m_text;
    Picture m_picture;
    int m_cellW = 0;
    int m_cellH = 0;
    char m_first = '0';
};

}  // namespace engine
