#pragma once
// A layer filled with one colour at its opacity (a dimming cover, a plain
// background). Design size unless given.

#include <memory>

#include "Engine/Layer.h"

namespace engine {

class ColorLayer : public Layer {
public:
    static std::shared_ptr<ColorLayer> create(Color3 color, uint8_t opacity);
    static std::shared_ptr<ColorLayer> create(Color3 color, uint8_t opacity, Size size);
    ColorLayer() = default;
    const char* kind() const override { return "ColorLayer"; }
    void draw(RenderContext& ctx) const override;

protected:
    ColorLayer(const ColorLayer&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new ColorLayer(*this)); }
};

}  // namespace engine
