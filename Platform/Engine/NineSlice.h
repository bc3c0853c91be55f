#pragma once
// A picture stretched to any size by nine parts: the corners keep their
// size, the edges stretch along one side, the centre both ways. The insets
// are picture pixels from each side; all zero means a third of each side.

#include <memory>
#include <string>

#include "Engine/Node.h"
#include "Engine/Picture.h"

namespace engine {

struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

class NineSlice : public Node {
public:
    static std::shared_ptr<NineSlice> create(const std::string& picture, Insets insets, Size size);
    NineSlice();
    const char* kind() const override { return "NineSlice"; }

    void setPicture(const std::string& picture);
    const std::string& pictureName() const { return m_picture.name; }
    const Picture& picture() const { return m_picture; }
    void setInsets(Insets insets) { m_insets = insets; }
    Insets insets() const { return m_insets; }

    void draw(RenderContext& ctx) const override;
    // Draws a picture nine-sliced into a local rectangle (also used by widgets).
    static void drawSliced(RenderContext& ctx, const Picture& picture, Insets insets, Rect local);

protected:
    NineSlice(const NineSlice&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new NineSlice(*this)); }

private:
    Picture m_picture;
    Insets m_insets;
};

}  // namespace engine
