/*
 * Breaks text into lines and places them in an area whose y axis points up. layout fills the lines
 * and must run before draw, which doesn't break text itself; after a change of text, font, size or
 * box, layout has to run again. Both take their measures from TextMetrics::current.
 */
#include "Engine/TextLayout.h"

#include <algorithm>

#include "Engine/RenderContext.h"
#include "Engine/TextMetrics.h"
#include "Engine/Utf8.h"

namespace engine {

Size TextLayout::layout() {
    if (text.size() > kMaxTextBytes) text.resize(kMaxTextBytes);
    const TextMetrics& m = TextMetrics::current();
    lines.clear();
    const bool wrapping = wrap && box.width > 0;
    size_t start = 0;
    // Including the end position gives empty text one line, and "a\n" a second, empty one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view paragraph(text.data() + start, end - start);
        if (!wrapping) {
            lines.emplace_back(paragraph);
        } else {
            // Greedy: break before the word (or wide character) that would overflow.
            std::string line;
            std::string word;
            // Moves the pending word onto the line, starting a new line first if it doesn't fit.
            // At 12 units per character and a box of 60, "ab cd ef" gives "ab" and "cd ef": the
            // word "cd " counts with its space, making 72.
            auto flushWord = [&] {
                if (word.empty()) return;
                if (!line.empty() && m.width(line + word, fontSize, font) > box.width) {
                    while (!line.empty() && line.back() == ' ') line.pop_back();
                    lines.push_back(line);
                    line.clear();
                }
                // A word wider than the box is cut by characters.
                while (m.width(word, fontSize, font) > box.width && utf8::length(word) > 1) {
                    std::string piece;
                    for (const auto ch : utf8::split(word)) {
                        // The first character is taken even if it is too wide, so each pass
                        // shortens the word and the loop ends.
                        if (!piece.empty() &&
                            m.width(piece + std::string(ch), fontSize, font) > box.width)
                            break;
                        piece += ch;
                    }
                    lines.push_back(piece);
                    word.erase(0, piece.size());
                }
                line += word;
                word.clear();
            };
            for (const auto ch : utf8::split(paragraph)) {
                // A wide character is a word of its own, so text without spaces can break beside
                // it.
                if (utf8::isWide(ch)) {
                    flushWord();
                    word = std::string(ch);
                    flushWord();
                } else {
                    word += ch;
                    if (ch == " ") flushWord();
                }
            }
            flushWord();
            lines.push_back(line);
        }
        start = end + 1;
    }
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, m.width(l, fontSize, font));
    const float textHeight = m.lineHeight(fontSize, font) * static_cast<float>(lines.size());
    // A box dimension that is set wins even when the text is larger.
    return {box.width > 0 ? box.width : widest, box.height > 0 ? box.height : textHeight};
}

void TextLayout::draw(RenderContext& ctx, const Size size, const Color3 color) const {
    const TextMetrics& m = TextMetrics::current();
    const float lh = m.lineHeight(fontSize, font);
    const float textHeight = lh * static_cast<float>(lines.size());
    // The upper edge of the first line. For height 100 and two lines of 30, Center gives 80, so
    // the lines sit at y 50 and 20.
    float top = size.height;
    if (valign == VAlign::Center) top = (size.height + textHeight) / 2;
    if (valign == VAlign::Bottom) top = textHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Nothing to draw, but the index still leaves the line's height free.
        if (lines[i].empty()) continue;
        const float w = m.width(lines[i], fontSize, font);
        float x = 0;
        if (align == HAlign::Center) x = (size.width - w) / 2;
        if (align == HAlign::Right) x = size.width - w;
        const float y = top - lh * static_cast<float>(i + 1);
        ctx.text(lines[i], fontSize, font, Rect(x, y, w, lh), align, color);
    }
}

}  // namespace engine
