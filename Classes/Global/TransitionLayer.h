#pragma once
// The loading cover laid over a screen while it loads: a background, a bar
// that fills by 2 percent every 0.05 s (starting again after 100) and a
// running figure riding on the bar's tip. It swallows every touch. hide()
// slides it out to the left and removes it a second later.

#include <memory>

#include "Engine/Layer.h"

namespace engine {
class LoadingBar;
class Sprite;
}  // namespace engine

class TransitionLayer : public engine::Layer {
public:
    static constexpr const char* kBackground = "res/public/sprBackground2.png";
    static constexpr const char* kTrack = "Loading/sprLoadingTrack.png";
    static constexpr const char* kBar = "Loading/sprLoadingProgress.png";
    static constexpr const char* kFigureFrame = "Loading/Ani-Loading/%d.png";
    static constexpr int kFigureFrames = 5;
    static constexpr float kFigureFrameTime = 0.1f;
    static constexpr engine::Vec2 kBarCentre{640, 450};
    static constexpr float kStepInterval = 0.05f;
    static constexpr float kStepPercent = 2;
    static constexpr float kSlideTime = 0.6f;
    static constexpr float kRemoveDelay = 1;

    static std::shared_ptr<TransitionLayer> create();
    TransitionLayer();
    const char* kind() const override { return "TransitionLayer"; }

    void hide();
    bool isHiding() const { return m_bHiding; }
    float percent() const;
    engine::LoadingBar* bar() const { return m_pBar; }
    engine::Sprite* figure() const { return m_pFigure; }

private:
    void step();
    void placeFigure();

    engine::LoadingBar* m_pBar = nullptr;
    engine::Sprite* m_pFigure = nullptr;
    bool m_bHiding = false;
};
