/*
 * Turns touches into highlight changes, drags, releases and clicks. listen installs a listener
 * whose handlers call the virtual hooks and the touch callback, and report each phase to the
 * nearest ScrollView ancestor. cancelPress ends the highlight and rules out a click until a new
 * press is accepted.
 */
#include "Engine/Widget.h"

#include "Engine/ScrollView.h"

namespace engine {

Widget::Widget() {
    listen();
}

Widget::~Widget() = default;

Widget::Widget(const Widget& o)
    : Node(o),
      m_touchEnabled(o.m_touchEnabled),
      m_enabled(o.m_enabled),
      m_bright(o.m_bright),
      m_swallow(o.m_swallow),
      m_onClick(o.m_onClick),
      m_onTouch(o.m_onTouch),
      m_onEvent(o.m_onEvent) {
    // The handlers capture this, so a copy needs a listener of its own.
    listen();
}

void Widget::setEnabled(const bool on) {
    m_enabled = on;
}

void Widget::setSwallowTouches(const bool on) {
    m_swallow = on;
    if (m_listener) m_listener->swallow = on;
}

bool Widget::hitTest(const Vec2 world) const {
    if (!containsWorldPoint(world)) return false;
    // A widget scrolled out of a clipping ancestor must not react, even though the point lies
    // within its own area.
    for (const Node* p = parent(); p; p = p->parent())
        if (p->clipsChildren() && !p->containsWorldPoint(world)) return false;
    return true;
}

void Widget::cancelPress() {
    m_pressCancelled = true;
    if (m_highlighted) {
        m_highlighted = false;
        onHighlight(false);
    }
}

void Widget::fire(const WidgetEvent e) {
    if (!m_onEvent) return;
    // The handler may replace m_onEvent or release the widget while it runs; the copy and the hold
    // keep both alive until it returns.
    const EventHandler fn = m_onEvent;
    const NodePtr hold = weak_from_this().lock();
    fn(*this, e);
}

void Widget::click() {
    if (!m_onClick) return;
    const ClickHandler fn = m_onClick;
    const NodePtr hold = weak_from_this().lock();
    fn(*this);
}

ScrollView* Widget::scrollAncestor() const {
    for (Node* p = parent(); p; p = p->parent())
        if (auto* s = dynamic_cast<ScrollView*>(p)) return s;
    return nullptr;
}

void Widget::listen() {
    m_listener = TouchListener::make(
        [this](const Touch& t) {
            if (!m_touchEnabled || !m_enabled || !isVisibleInTree() || !hitTest(t.location))
                return false;
            // A refusal here leaves the press state as it was.
            if (!onPress(t)) return false;
            m_pressCancelled = false;
            m_highlighted = true;
            onHighlight(true);
            const NodePtr hold = weak_from_this().lock();
            if (m_onTouch) m_onTouch(*this, TouchPhase::Began);
            if (ScrollView* s = scrollAncestor()) s->intercept(TouchPhase::Began, t, this);
            return true;
        },
        [this](const Touch& t) {
            const NodePtr hold = weak_from_this().lock();
            onDrag(t);
            if (!m_pressCancelled) {
                const bool inside = hitTest(t.location);
                // Only crossing the edge calls onHighlight, so dragging out and back gives one
                // false and one true.
                if (inside != m_highlighted) {
                    m_highlighted = inside;
                    onHighlight(inside);
                }
            }
            if (m_onTouch) m_onTouch(*this, TouchPhase::Moved);
            if (ScrollView* s = scrollAncestor()) s->intercept(TouchPhase::Moved, t, this);
        },
        [this](const Touch& t) {
            const NodePtr hold = weak_from_this().lock();
            // Fixed before the handlers run, since they may move the widget or cancel the press.
            const bool inside = !m_pressCancelled && hitTest(t.location);
            if (m_highlighted) {
                m_highlighted = false;
                onHighlight(false);
            }
            if (ScrollView* s = scrollAncestor()) s->intercept(TouchPhase::Ended, t, this);
            onRelease(t, inside);
            if (m_onTouch) m_onTouch(*this, TouchPhase::Ended);
            // m_enabled is read again, so a handler that disables the widget also stops the click.
            if (inside && m_enabled) click();
        },
        true);
    // Set apart because make takes no cancel handler. A cancelled touch brings neither onRelease
    // nor a click.
    m_listener->cancelled = [this](const Touch& t) {
        const NodePtr hold = weak_from_this().lock();
        cancelPress();
        if (ScrollView* s = scrollAncestor()) s->intercept(TouchPhase::Cancelled, t, this);
        if (m_onTouch) m_onTouch(*this, TouchPhase::Cancelled);
    };
    addTouchListener(m_listener);
}

}  // namespace engine
