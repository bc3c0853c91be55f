#pragma once
// A coloured cover (a translucent dimming layer) that swallows every touch;
// the design size unless a size is given. The colour's alpha is the fill's
// own, so what is laid on the cover (a message box, a spinner) keeps its
// full opacity.

#include <memory>

#include "Engine/Layer.h"
#include "Global/NoTouchDelegate.h"

class NoTouchLayerColor : public engine::Layer {
public:
    static std::shared_ptr<NoTouchLayerColor> create(engine::Color3 color, uint8_t alpha);
    static std::shared_ptr<NoTouchLayerColor> create(engine::Color3 color, uint8_t alpha,
                                                     float width, float height);
    NoTouchLayerColor();
    const char* kind() const override { return "NoTouchLayerColor"; }

    engine::Color3 fillColor() const { return m_fillColor; }
    uint8_t fillAlpha() const { return m_fillAlpha; }
    void setDelegate(BaseLayer* pDelegate) { m_delegate.set(pDelegate); }
    BaseLayer* delegate() const { return m_delegate.get(); }

    void draw(engine::RenderContext& ctx) const override;

private:
    NoTouchDelegate m_delegate;
    engine::Color3 m_fillColor;
    uint8_t m_fillAlpha = 255;
};
