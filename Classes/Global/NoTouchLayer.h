#pragma once
// A transparent cover of the design size that swallows every touch, so that
// nothing below it can be touched while it is shown.

#include <memory>

#include "Engine/Layer.h"
#include "Global/NoTouchDelegate.h"

class NoTouchLayer : public engine::Layer {
public:
    static std::shared_ptr<NoTouchLayer> create();
    NoTouchLayer();
    const char* kind() const override { return "NoTouchLayer"; }

    // The layer told of the end of each touch; null for none.
    void setDelegate(BaseLayer* pDelegate) { m_delegate.set(pDelegate); }
    BaseLayer* delegate() const { return m_delegate.get(); }

private:
    NoTouchDelegate m_delegate;
};
