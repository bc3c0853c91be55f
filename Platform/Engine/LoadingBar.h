#pragma once
// A progress bar: the part of its picture that the percent (0-100) covers,
// from the left or from the right. Anchored at its centre.

#include <memory>
#include <string>

#include "Engine/Picture.h"
#include "Engine/Widget.h"

namespace engine {

class LoadingBar : public Widget {
public:
    enum class Direction { LeftToRight, RightToLeft };

    static std::shared_ptr<LoadingBar> create(const std::string& picture, float percent = 100);
    LoadingBar();
    const char* kind() const override { return "LoadingBar"; }

    void setPicture(const std::string& picture);
    const std::string& pictureName() const { return m_picture.name; }
    float percent() const { return m_percent; }
    void setPercent(float percent);  // clamped to 0-100
    Direction direction() const { return m_direction; }
    void setDirection(const Direction d) { m_direction = d; }

    void draw(RenderContext& ctx) const override;

protected:
    LoadingBar(const LoadingBar&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new LoadingBar(*this)); }

private:
    Picture m_picture;
    float m_percent = 100;
    Direction m_direction = Direction::LeftToRight;
};

}  // namespace engine
