#pragma once
// A picture on the stage: a file, a frame of a frame sheet, or a part of
// either. Its size follows the picture (or the sub-rectangle); anchored at
// its centre.

#include <memory>
#include <string>

#include "Engine/Node.h"
#include "Engine/Picture.h"

namespace engine {

class Sprite : public Node {
public:
    static std::shared_ptr<Sprite> create();
    // A frame when the frame cache has the name, else a file.
    static std::shared_ptr<Sprite> create(const std::string& picture);
    // A part of a picture (picture pixels, origin top left).
    static std::shared_ptr<Sprite> create(const std::string& picture, Rect source);
    static std::shared_ptr<Sprite> fromTexture(const TexturePtr& texture);

    Sprite();
    const char* kind() const override { return "Sprite"; }

    // Swaps the picture; the size follows it.
    void setPicture(const std::string& name);
    void setTexture(const TexturePtr& texture);
    // Shows a part of the current picture (for a frame, relative to the
    // frame; for a file, clipped to the picture); the size follows.
    void setSourceRect(Rect source);
    const std::string& pictureName() const { return m_picture.name; }
    const Picture& picture() const { return m_picture; }
    Rect sourceRect() const { return m_picture.source; }
    bool isMissing() const { return m_picture.missing(); }

    void draw(RenderContext& ctx) const override;

protected:
    Sprite(const Sprite&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new Sprite(*this)); }

private:
    Picture m_picture;
};

}  // namespace engine
