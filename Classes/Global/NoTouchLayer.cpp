/*
 * Blocks touches and hands each blocked one to whatever delegate is set then.
 */
#include "Global/NoTouchLayer.h"

std::shared_ptr<NoTouchLayer> NoTouchLayer::create() {
    return std::make_shared<NoTouchLayer>();
}

NoTouchLayer::NoTouchLayer() {
    setBlocksTouches(true);
    setBlockedTouchHandler([this](const engine::Touch& touch) { m_delegate.notify(touch); });
}
