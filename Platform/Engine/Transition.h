#pragma once
// How one scene gives way to another. With none, the change is instant. A
// fade darkens the leaving scene to the colour in the first half and lights
// the arriving one from it in the second; a slide pushes the leaving scene
// off to the left while the arriving one comes in from the right (from the
// left with slideBack). The director draws both meanwhile and takes no input.

#include "Engine/Geometry.h"

namespace engine {

struct Transition {
    enum class Kind { None, Fade, Slide, SlideBack };
    Kind kind = Kind::None;
    float seconds = 0;
    Color3 color = colors::kBlack;

    static Transition none() { return {}; }
    static Transition fade(const float s, const Color3 c = colors::kBlack) {
        return {Kind::Fade, s, c};
    }
    static Transition slide(const float s) { return {Kind::Slide, s, colors::kBlack}; }
    static Transition slideBack(const float s) { return {Kind::SlideBack, s, colors::kBlack}; }
    bool instant() const { return kind == Kind::None || !(seconds > 0); }
};

}  // namespace engine
