#pragma once
// The base of the widgets that layout files describe. A touch-enabled widget
// takes a touch that begins inside it (and inside every clipping ancestor)
// while it is enabled and visible; it is highlighted while the finger stays
// on it, and a touch that ends on it is a click. Widgets swallow the touches
// they take unless told otherwise. Inside a scroll container a drag passes
// to the container, which then cancels the click.

#include <functional>
#include <memory>

#include "Engine/Node.h"

namespace engine {

enum class WidgetEvent {
    CheckSelected,
    CheckUnselected,
    PageTurned,
    ListItemSelected,
    TextAttached,
    TextDetached,
    TextInserted,
    TextDeleted,
    Scrolled,
};

class ScrollView;

class Widget : public Node {
public:
    using ClickHandler = std::function<void(Widget&)>;
    using TouchHandler = std::function<void(Widget&, TouchPhase)>;
    using EventHandler = std::function<void(Widget&, WidgetEvent)>;

    Widget();
    ~Widget() override;
    const char* kind() const override { return "Widget"; }

    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchEnabled(const bool on) { m_touchEnabled = on; }
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool on);
    // The normal (bright) or the dimmed look.
    bool isBright() const { return m_bright; }
    void setBright(const bool on) { m_bright = on; }
    bool swallowsTouches() const { return m_swallow; }
    void setSwallowTouches(bool on);
    bool isHighlighted() const { return m_highlighted; }

    void setClickHandler(ClickHandler fn) { m_onClick = std::move(fn); }
    void setTouchHandler(TouchHandler fn) { m_onTouch = std::move(fn); }
    void setEventHandler(EventHandler fn) { m_onEvent = std::move(fn); }

    // Inside the widget and every clipping ancestor.
    bool hitTest(Vec2 world) const;
    // Ends the current press without a click (a scroll container took the drag).
    void cancelPress();

protected:
    Widget(const Widget& o);
    NodePtr cloneSelf() const override { return NodePtr(new Widget(*this)); }

    virtual bool onPress(const Touch&) { return true; }
    virtual void onDrag(const Touch&) {}
    virtual void onRelease(const Touch&, bool inside) { (void)inside; }
    virtual void onHighlight(bool) {}
    void fire(WidgetEvent e);
    void click();
    ScrollView* scrollAncestor() const;

private:
    void listen();

    bool m_touchEnabled = false;
    bool m_enabled = true;
    bool m_bright = true;
    bool m_swallow = true;
    bool m_highlighted = false;
    bool m_pressCancelled = false;
    TouchListenerPtr m_listener;
    ClickHandler m_onClick;
    TouchHandler m_onTouch;
    EventHandler m_onEvent;
};

}  // namespace engine
