/*
 * Draws the share of a picture that the percent covers, cutting the source and the target by the
 * same fraction so that the picture is uncovered rather than squeezed.
 */
#include "Engine/LoadingBar.h"

#include <algorithm>
#include <cmath>

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<LoadingBar> LoadingBar::create(const std::string& picture, const float percent) {
    auto b = std::make_shared<LoadingBar>();
    b->setPicture(picture);
    b->setPercent(percent);
    return b;
}

LoadingBar::LoadingBar() {
    setAnchor({0.5f, 0.5f});
}

// Resets the bar to the picture's own size, so a custom size has to be set afterwards.
void LoadingBar::setPicture(const std::string& picture) {
    m_picture = Picture::resolve(picture);
    setSize(m_picture.size());
}

void LoadingBar::setPercent(const float percent) {
    m_percent = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
}

void LoadingBar::draw(RenderContext& ctx) const {
    if (m_picture.empty() || m_percent <= 0) return;
    const float f = m_percent / 100.0f;
    Rect src = m_picture.source;
    const float cut = src.size.width * f;
    const float w = size().width * f;
    // At 25 percent a source 200 wide gives a cut of 50, which starts 150 in from its left edge.
    if (m_direction == Direction::RightToLeft) src.origin.x += src.size.width - cut;
    src.size.width = cut;
    const float x = m_direction == Direction::LeftToRight ? 0 : size().width - w;
    ctx.picture(m_picture.texture, m_picture.frame, src, Rect(x, 0, w, size().height));
}

}  // namespace engine
