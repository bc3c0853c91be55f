#pragma once
// A picture widget: a file or a frame, optionally nine-sliced to its size.
// Unsliced, the size follows the picture. Anchored at its centre.

#include <memory>
#include <string>

#include "Engine/NineSlice.h"
#include "Engine/Widget.h"

namespace engine {

class ImageView : public Widget {
public:
    static std::shared_ptr<ImageView> create(const std::string& picture = "");
    ImageView();
    const char* kind() const override { return "ImageView"; }

    void setPicture(const std::string& picture);
    const std::string& pictureName() const { return m_picture.name; }
    const Picture& picture() const { return m_picture; }
    void setSliced(bool sliced, Insets insets = {});
    bool isSliced() const { return m_sliced; }
    // A part of the picture (picture pixels, origin top left); size follows.
    void setSourceRect(Rect source);

    void draw(RenderContext& ctx) const override;

protected:
    ImageView(const ImageView&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new ImageView(*this)); }

private:
    Picture m_picture;
    bool m_sliced = false;
    Insets m_insets;
};

}  // namespace engine
