/*
 * Keeps the single current view and its start-up settings, and works out how design space is
 * scaled to a window. Calling create destroys the previous view, so pointers from current must not
 * be kept across it.
 */
#include "Engine/GLView.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::unique_ptr<GLView>& Current() {
    static std::unique_ptr<GLView> view;
    return view;
}
}  // namespace

GLView* GLView::current() {
    return Current().get();
}

GLView* GLView::create(const std::string& name) {
    Current().reset(new GLView(name));
    return Current().get();
}

void GLView::destroy() {
    Current().reset();
}

void GLView::setDesignResolution(const Size size, const ResolutionPolicy policy) {
    // A bad size leaves the old one in place, which keeps the divisions in scaleFor away from
    // zero; the policy is taken either way.
    if (size.width > 0 && size.height > 0 && std::isfinite(size.width) &&
        std::isfinite(size.height))
        m_design = size;
    m_policy = policy;
}

void GLView::setAnimationInterval(const double seconds) {
    if (std::isfinite(seconds) && seconds > 0 && seconds <= 1) m_interval = seconds;
}

Vec2 GLView::scaleFor(const Size window) const {
    const float sx = window.width / m_design.width;
    const float sy = window.height / m_design.height;
    if (m_policy == ResolutionPolicy::ExactFit) return {sx, sy};
    // For 1280 x 800 in a 1920 x 1080 window the ratios are 1.5 and 1.35; the smaller one fits
    // both ways.
    const float s = std::min(sx, sy);
    return {s, s};
}

}  // namespace engine
