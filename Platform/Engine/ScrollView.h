#pragma once
// A clipped view onto a larger inner area that the finger drags. Children
// are placed in the inner area (origin at its bottom left). The offset is
// where the inner area's bottom left lies in the view: from (0, view height -
// inner height) at the top left to (view width - inner width, 0) at the
// bottom right. Scrolling is immediate (no inertia).

#include <memory>

#include "Engine/Widget.h"

namespace engine {

enum class ScrollDirection { Vertical, Horizontal, Both };

class ScrollView : public Widget {
public:
    static constexpr float kDragThreshold = 10;

    static std::shared_ptr<ScrollView> create(Size size);
    ScrollView();
    const char* kind() const override { return "ScrollView"; }

    ScrollDirection direction() const { return m_direction; }
    void setDirection(ScrollDirection d);
    // Never smaller than the view.
    Size innerSize() const { return m_inner; }
    void setInnerSize(Size s);
    Vec2 offset() const { return childOffset(); }
    void setOffset(Vec2 offset);  // clamped
    void scrollBy(Vec2 delta);
    void scrollToTop();
    void scrollToBottom();
    void scrollToLeft();
    void scrollToRight();
    // 0 = top (or left), 100 = bottom (or right).
    void scrollToPercentVertical(float percent);
    void scrollToPercentHorizontal(float percent);
    bool isDragging() const { return m_dragging; }

    // A press on a widget inside: the view follows, and takes over a drag.
    void intercept(TouchPhase phase, const Touch& touch, Widget* from);

protected:
    ScrollView(const ScrollView&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new ScrollView(*this)); }
    void onSizeChanged() override;
    bool onPress(const Touch& t) override;
    void onDrag(const Touch& t) override;
    void onRelease(const Touch& t, bool inside) override;
    // Hooks for the list and page views.
    virtual void onDragEnded(const Touch&, bool dragged, Widget* from) {
        (void)dragged, (void)from;
    }
    virtual void onDragDelta(Vec2 delta);

private:
    ScrollDirection m_direction = ScrollDirection::Vertical;
    Size m_inner;
    bool m_dragging = false;
};

}  // namespace engine
