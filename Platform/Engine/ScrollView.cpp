/*
 * Scrolls by moving the child offset of a clipped, touch-enabled widget. The scroll methods all
 * end in setOffset, which clamps to the inner area, pins the axis that the direction excludes and
 * fires Scrolled only on a real move. Touches on the view and those passed on from a widget inside
 * both run through intercept, which moves nothing until the drag threshold is reached.
 */
#include "Engine/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<ScrollView> ScrollView::create(const Size size) {
    auto s = std::make_shared<ScrollView>();
    s->setSize(size);
    return s;
}

ScrollView::ScrollView() {
    setClipsChildren(true);
    setTouchEnabled(true);
}

void ScrollView::setDirection(const ScrollDirection d) {
    m_direction = d;
    setOffset(offset());
}

void ScrollView::onSizeChanged() {
    // A view that has grown may now exceed the inner area, so the minimum is applied again.
    setInnerSize(m_inner);
}

void ScrollView::setInnerSize(const Size s) {
    // Must be read before m_inner changes. With a view height of 100 and an inner height of 300
    // the top is at -200; growing to 500 then moves the offset to -400. The 0.5 tolerates
    // rounding.
    const bool wasTop = offset().y <= size().height - m_inner.height + 0.5f;
    m_inner = {std::max(size().width, std::isfinite(s.width) ? s.width : 0),
               std::max(size().height, std::isfinite(s.height) ? s.height : 0)};
    // Keep the top in view when the inner area grows (lists read downwards).
    if (wasTop)
        setOffset({offset().x, size().height - m_inner.height});
    else
        setOffset(offset());
}

void ScrollView::setOffset(const Vec2 o) {
    const float minX = size().width - m_inner.width;
    const float minY = size().height - m_inner.height;
    // A view 100 wide on an inner width of 300 allows x from -200 to 0. The inner min keeps the
    // lower bound from passing 0, as std::clamp requires, while the inner area is smaller than the
    // view.
    Vec2 clamped{std::clamp(std::isfinite(o.x) ? o.x : 0, std::min(minX, 0.0f), 0.0f),
                 std::clamp(std::isfinite(o.y) ? o.y : 0, std::min(minY, 0.0f), 0.0f)};
    if (m_direction == ScrollDirection::Vertical) clamped.x = 0;
    if (m_direction == ScrollDirection::Horizontal) clamped.y = minY;
    const bool moved = !(clamped == childOffset());
    // Stored before the event fires, so a listener reads the new offset.
    setChildOffset(clamped);
    if (moved) fire(WidgetEvent::Scrolled);
}

void ScrollView::scrollBy(const Vec2 delta) {
    setOffset(offset() + delta);
}
void ScrollView::scrollToTop() {
    setOffset({offset().x, size().height - m_inner.height});
}
void ScrollView::scrollToBottom() {
    setOffset({offset().x, 0});
}
void ScrollView::scrollToLeft() {
    setOffset({0, offset().y});
}
void ScrollView::scrollToRight() {
    setOffset({size().width - m_inner.width, offset().y});
}

void ScrollView::scrollToPercentVertical(const float percent) {
    const float p = std::clamp(std::isfinite(percent) ? percent : 0, 0.0f, 100.0f) / 100.0f;
    const float top = size().height - m_inner.height;
    // With top at -200, 25 percent gives -200 * 0.75 = -150.
    setOffset({offset().x, top * (1 - p)});
}

void ScrollView::scrollToPercentHorizontal(const float percent) {
    const float p = std::clamp(std::isfinite(percent) ? percent : 0, 0.0f, 100.0f) / 100.0f;
    setOffset({(size().width - m_inner.width) * p, offset().y});
}

void ScrollView::onDragDelta(const Vec2 delta) {
    Vec2 d = delta;
    if (m_direction == ScrollDirection::Vertical) d.x = 0;
    if (m_direction == ScrollDirection::Horizontal) d.y = 0;
    scrollBy(d);
}

void ScrollView::intercept(const TouchPhase phase, const Touch& t, Widget* from) {
    switch (phase) {
        case TouchPhase::Began:
            m_dragging = false;
            break;
        case TouchPhase::Moved: {
            if (!m_dragging) {
                // Measured from the start of the touch, so slow movement adds up: two moves of 6
                // reach 12 and pass the threshold of 10.
                const Vec2 d = t.location - t.start;
                const float along = m_direction == ScrollDirection::Vertical ? std::fabs(d.y)
                                    : m_direction == ScrollDirection::Horizontal
                                        ? std::fabs(d.x)
                                        : std::hypot(d.x, d.y);
                if (along < kDragThreshold) break;
                m_dragging = true;
                if (from) from->cancelPress();
                // The first step covers the whole distance since the touch began, so the content
                // catches up with the finger; later steps add only the latest movement.
                onDragDelta(t.location - t.start);
                break;
            }
            onDragDelta(t.location - t.previous);
            break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            const bool dragged = m_dragging;
            // Cleared before the hook runs, so isDragging is already false there; the hook gets
            // the old value as an argument.
            m_dragging = false;
            onDragEnded(t, dragged, from);
            break;
        }
    }
}

bool ScrollView::onPress(const Touch& t) {
    intercept(TouchPhase::Began, t, this);
    return true;
}

void ScrollView::onDrag(const Touch& t) {
    intercept(TouchPhase::Moved, t, this);
}

void ScrollView::onRelease(const Touch& t, bool) {
    intercept(TouchPhase::Ended, t, this);
}

}  // namespace engine
