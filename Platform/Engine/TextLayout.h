#pragma once
// Lays text out in lines for a font size, an optional box and alignment;
// shared by Label and the Text widget.

#include <string>
#include <vector>

#include "Engine/DrawRecord.h"
#include "Engine/Geometry.h"

namespace engine {

class RenderContext;

struct TextLayout {
    static constexpr size_t kMaxTextBytes = 64 * 1024;

    std::string text;
    float fontSize = 24;
    std::string font;
    Size box;  // zero width: no box; zero height: grows with the text
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = true;
    std::vector<std::string> lines;

    // Recomputes the lines; returns the size the text takes (the box where set).
    Size layout();
    void draw(RenderContext& ctx, Size size, Color3 color) const;
};

}  // namespace engine
