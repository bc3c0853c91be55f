/*
 * Shows one resolved picture, either stretched over the widget's box or drawn as nine slices.
 * While it is unsliced, a new picture or source part resets the size, so a size of the caller's
 * own has to be set after those calls.
 */
#include "Engine/ImageView.h"

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<ImageView> ImageView::create(const std::string& picture) {
    auto i = std::make_shared<ImageView>();
    if (!picture.empty()) i->setPicture(picture);
    return i;
}

ImageView::ImageView() {
    setAnchor({0.5f, 0.5f});
}

void ImageView::setPicture(const std::string& picture) {
    m_picture = Picture::resolve(picture);
    if (!m_sliced) setSize(m_picture.size());
}

void ImageView::setSliced(const bool sliced, const Insets insets) {
    m_sliced = sliced;
    m_insets = insets;
    if (!m_sliced) setSize(m_picture.size());
}

void ImageView::setSourceRect(const Rect source) {
    // Without a picture the call is dropped, so the picture has to be set first.
    if (m_picture.empty()) return;
    Rect r = source;
    if (!m_picture.frame.empty()) r.origin = r.origin + m_picture.source.origin;
    m_picture.source = r;
    if (!m_sliced) setSize(r.size);
}

void ImageView::draw(RenderContext& ctx) const {
    if (m_picture.empty()) return;
    const Rect box(0, 0, size().width, size().height);
    if (m_sliced)
        NineSlice::drawSliced(ctx, m_picture, m_insets, box);
    else
        ctx.picture(m_picture.texture, m_picture.frame, m_picture.source, box, flipX(), flipY());
}

}  // namespace engine
