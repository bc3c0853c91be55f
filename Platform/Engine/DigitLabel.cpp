/*
 * Draws each byte of a string as one fixed-size cell cut from a picture. Changing the text or the
 * strip recomputes the node's size, and the cells are worked out afresh on each draw from the
 * byte's distance to the first character.
 */
#include "Engine/DigitLabel.h"

#include <algorithm>

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<DigitLabel> DigitLabel::create(const std::string& text, const std::string& picture,
                                               const int cellWidth, const int cellHeight,
                                               const char first) {
    auto l = std::make_shared<DigitLabel>();
    l->setStrip(picture, cellWidth, cellHeight, first);
    l->setText(text);
    return l;
}

DigitLabel::DigitLabel() = default;

void DigitLabel::setText(const std::string& text) {
    // The limit and the cells count bytes, so a multi-byte UTF-8 character takes several cells.
    m_text = text.substr(0, kMaxChars);
    relayout();
}

void DigitLabel::setStrip(const std::string& picture, const int cellWidth, const int cellHeight,
                          const char first) {
    m_picture = Picture::resolve(picture);
    // Negative sizes become 0, which makes draw return before it divides by them.
    m_cellW = std::clamp(cellWidth, 0, 4096);
    m_cellH = std::clamp(cellHeight, 0, 4096);
    m_first = first;
    relayout();
}

void DigitLabel::relayout() {
    // Bytes without a cell still count towards the width, matching the gaps they leave.
    setSize({static_cast<float>(m_cellW) * static_cast<float>(m_text.size()),
             static_cast<float>(m_cellH)});
}

void DigitLabel::draw(RenderContext& ctx) const {
    if (m_picture.empty() || m_cellW <= 0 || m_cellH <= 0) return;
    const Rect strip = m_picture.source;
    // At least one column and row are assumed, so a cell wider than the strip does not cause a
    // division by zero below.
    const int columns = std::max(1, static_cast<int>(strip.size.width) / m_cellW);
    const int rows = std::max(1, static_cast<int>(strip.size.height) / m_cellH);
    for (size_t i = 0; i < m_text.size(); ++i) {
        // Both sides are read as unsigned, so bytes above 127 do not turn negative where char is
        // signed.
        const int cell =
            static_cast<unsigned char>(m_text[i]) - static_cast<unsigned char>(m_first);
        if (cell < 0 || cell >= columns * rows) continue;
        // With 5 columns, 20-wide cells and first '0', the character '7' is cell 7: column 2, row
        // 1, so its cut starts 40 right and one cell height down.
        const Rect source(strip.minX() + static_cast<float>((cell % columns) * m_cellW),
                          strip.minY() + static_cast<float>((cell / columns) * m_cellH),
                          static_cast<float>(m_cellW), static_cast<float>(m_cellH));
        ctx.picture(m_picture.texture, m_picture.frame, source,
                    Rect(static_cast<float>(i) * static_cast<float>(m_cellW), 0,
                         static_cast<float>(m_cellW), static_cast<float>(m_cellH)));
    }
}

}  // namespace engine
