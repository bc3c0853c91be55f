#pragma once
// The engine's view as the start-up configures it: its name, the design
// resolution and how it is fitted to the window, the animation interval and
// whether frame statistics are shown. The window backends read it; the
// director works in design space whatever the window's size.

#include <memory>
#include <string>

#include "Engine/Geometry.h"

namespace engine {

enum class ResolutionPolicy {
    ExactFit,  // stretched to the window in both directions
    ShowAll,   // scaled evenly, bars at the sides
};

class GLView {
public:
    // The view made by create, or null before.
    static GLView* current();
    static GLView* create(const std::string& name);
    static void destroy();

    const std::string& name() const { return m_name; }
    void setDesignResolution(Size size, ResolutionPolicy policy);
    Size designResolution() const { return m_design; }
    ResolutionPolicy policy() const { return m_policy; }
    void setAnimationInterval(double seconds);
    double animationInterval() const { return m_interval; }
    void setDisplayStats(bool on) { m_stats = on; }
    bool displayStats() const { return m_stats; }

    // The design-space rectangle a window of this size shows, and the scale
    // on each axis (window pixels per design point).
    Vec2 scaleFor(Size window) const;

private:
    explicit GLView(std::string name) : m_name(std::move(name)) {}
    std::string m_name;
    Size m_design{1280, 800};
    ResolutionPolicy m_policy = ResolutionPolicy::ExactFit;
    double m_interval = 1.0 / 60;
    bool m_stats = false;
};

}  // namespace engine
