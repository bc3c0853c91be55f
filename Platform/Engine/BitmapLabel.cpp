/*
 * Turns a string and a bitmap font into positioned quads and draws them from the font's page
 * pictures. The setters for text, font and alignment each store their input and rerun the layout,
 * which also sets the node's size. Drawing therefore only replays the stored quads and never
 * measures text.
 */
#include "Engine/BitmapLabel.h"

#include "Engine/RenderContext.h"
#include "Engine/Utf8.h"

namespace engine {

std::shared_ptr<BitmapLabel> BitmapLabel::create(const std::string& text, const std::string& font,
                                                 const HAlign align) {
    auto l = std::make_shared<BitmapLabel>();
    // Alignment and text are stored directly, without their setters, because setFont below runs
    // the one layout that needs all three.
    l->m_align = align;
    l->m_text = utf8::prefix(text, kMaxChars);
    l->setFont(font);
    return l;
}

BitmapLabel::BitmapLabel() {
    setAnchor({0.5f, 0.5f});
}

void BitmapLabel::setText(const std::string& text) {
    m_text = utf8::prefix(text, kMaxChars);
    relayout();
}

bool BitmapLabel::setFont(const std::string& file) {
    m_fontFile = file;
    m_font = file.empty() ? nullptr : BitmapFont::load(file);
    // Quads refer to pages by position, so the list is rebuilt from empty in the font's own page
    // order; leftovers would shift every index.
    m_pages.clear();
    if (m_font != nullptr)
        for (const std::string& page : m_font->pages()) m_pages.push_back(Picture::resolve(page));
    relayout();
    return m_font != nullptr;
}

void BitmapLabel::setAlign(const HAlign align) {
    m_align = align;
    relayout();
}

void BitmapLabel::relayout() {
    m_layout = m_font != nullptr ? LayOutBitmapText(*m_font, m_text, m_align) : BitmapTextLayout{};
    setSize(m_layout.size);
}

void BitmapLabel::draw(RenderContext& ctx) const {
    for (const BitmapTextLayout::Quad& q : m_layout.quads) {
        // The sign is tested before the cast, since a negative page would become a huge size_t.
        if (q.page < 0 || static_cast<size_t>(q.page) >= m_pages.size()) continue;
        const Picture& page = m_pages[static_cast<size_t>(q.page)];
        if (page.empty() || q.dest.size.width <= 0 || q.dest.size.height <= 0) continue;
        // A page that is a frame of a sheet is cut inside its frame.
        const Rect source(page.source.minX() + q.source.minX(),
                          page.source.minY() + q.source.minY(), q.source.size.width,
                          q.source.size.height);
        ctx.picture(page.texture, page.frame, source, q.dest);
    }
}

}  // namespace engine
