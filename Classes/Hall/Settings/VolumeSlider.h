#pragma once
// A volume slider, 0 to 100: a track, the filled part and a thumb. Pressing
// on it (or near it, vertically) and dragging sets the value where the
// finger is; each change is reported at once, the release once more.

#include <functional>
#include <memory>

#include "Engine/Node.h"

namespace engine {
class LoadingBar;
class Sprite;
}  // namespace engine

class VolumeSlider : public engine::Node {
public:
    static constexpr engine::Size kSize{400, 44};
    static constexpr float kGrip = 30;  // how far above and below the bar a press counts
    static constexpr const char* kTrack = "res/Hall/setting/sprSliderTrack.png";
    static constexpr const char* kFill = "res/Hall/setting/sprSliderFill.png";
    static constexpr const char* kThumb = "res/Hall/setting/sprSliderThumb.png";
    // value, and whether the finger has let go
    using Callback = std::function<void(int nValue, bool bReleased)>;

    static std::shared_ptr<VolumeSlider> create();
    VolumeSlider();
    const char* kind() const override { return "VolumeSlider"; }

    int value() const { return m_nValue; }
    // Moves the thumb; reports nothing.
    void setValue(int nValue);
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    void setEnabled(bool bEnabled);
    bool isEnabled() const { return m_bEnabled; }
    // The value at a design-space point.
    int valueAt(engine::Vec2 world) const;

private:
    void follow(engine::Vec2 world, bool bReleased);

    int m_nValue = 0;
    bool m_bEnabled = true;
    Callback m_callback;
    engine::LoadingBar* m_pFill = nullptr;
    engine::Sprite* m_pThumb = nullptr;
};
