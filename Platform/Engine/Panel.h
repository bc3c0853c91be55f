#pragma once
// A container widget: an optional background colour and picture (nine-sliced
// when insets are set), optional clipping. Takes no touches unless enabled.

#include <memory>
#include <optional>
#include <string>

#include "Engine/NineSlice.h"
#include "Engine/Widget.h"

namespace engine {

class Panel : public Widget {
public:
    static std::shared_ptr<Panel> create(Size size = {});
    Panel() = default;
    const char* kind() const override { return "Panel"; }

    void setBackgroundColor(Color3 color, uint8_t opacity);
    void clearBackgroundColor() { m_fill.reset(); }
    void setBackgroundPicture(const std::string& picture, bool sliced = false, Insets insets = {});
    const std::string& backgroundPicture() const { return m_picture.name; }

    void draw(RenderContext& ctx) const override;

protected:
    Panel(const Panel&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new Panel(*this)); }

private:
    struct Fill {
        Color3 color;
        uint8_t opacity;
    };
    std::optional<Fill> m_fill;
    Picture m_picture;
    bool m_sliced = false;
    Insets m_insets;
};

}  // namespace engine
