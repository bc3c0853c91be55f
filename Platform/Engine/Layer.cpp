/*
 * Builds a container of the design size whose touch blocking is a listener that exists only while
 * blocking is on, so the listener pointer doubles as the flag.
 */
#include "Engine/Layer.h"

#include "Engine/Director.h"

namespace engine {

std::shared_ptr<Layer> Layer::create() {
    return std::make_shared<Layer>();
}

Layer::Layer() {
    setSize(Director::kDesignSize);
}

Layer::Layer(const Layer& o) : Node(o), m_onBlocked(o.m_onBlocked) {
    // The listener captures its layer, so a copy makes its own instead of sharing the source's.
    if (o.m_blocker) setBlocksTouches(true);
}

void Layer::setBlocksTouches(const bool on) {
    if (on == blocksTouches()) return;
    if (!on) {
        removeTouchListener(m_blocker.get());
        m_blocker.reset();
        return;
    }
    m_blocker = TouchListener::make([](const Touch&) { return true; }, {},
                                    [this](const Touch& t) {
                                        // Looked up at the touch end, so the handler may be set
                                        // after blocking was switched on.
                                        if (m_onBlocked) m_onBlocked(t);
                                    },
                                    true);
    addTouchListener(m_blocker);
}

}  // namespace engine
