#pragma once
// A full-screen container (design size, anchored at its bottom left). A
// blocking layer takes every touch that reaches it, so nothing below can be
// touched while it is shown.

#include <functional>
#include <memory>

#include "Engine/Node.h"

namespace engine {

class Layer : public Node {
public:
    static std::shared_ptr<Layer> create();
    Layer();
    const char* kind() const override { return "Layer"; }

    // Swallows every touch (visible layers only). The handler, when set, is
    // told each touch end (a cover that closes on a tap outside).
    void setBlocksTouches(bool on);
    bool blocksTouches() const { return m_blocker != nullptr; }
    void setBlockedTouchHandler(std::function<void(const Touch&)> fn) {
        m_onBlocked = std::move(fn);
    }

protected:
    Layer(const Layer& o);
    NodePtr cloneSelf() const override { return NodePtr(new Layer(*this)); }

private:
    TouchListenerPtr m_blocker;
    std::function<void(const Touch&)> m_onBlocked;
};

}  // namespace engine
