/*
 * Builds a cover whose bar runs on its own timer and doesn't measure real loading. Each step moves
 * the bar, then places the figure again from the bar's percent. hide() starts the slide and a
 * delayed removal, and the bar goes on stepping until that removal.
 */
#include "Global/TransitionLayer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Actions.h"
#include "Engine/Director.h"
#include "Engine/LoadingBar.h"
#include "Engine/Sprite.h"

namespace {
constexpr const char* kStepTimer = "transition.progress";
constexpr const char* kRemoveTimer = "transition.remove";
}  // namespace

std::shared_ptr<TransitionLayer> TransitionLayer::create() {
    return std::make_shared<TransitionLayer>();
}

TransitionLayer::TransitionLayer() {
    setBlocksTouches(true);
    const engine::Size design = engine::Director::kDesignSize;

    auto background = engine::Sprite::create(kBackground);
    background->setName("background");
    background->setPosition(design.width / 2, design.height / 2);
    addChild(background);

    auto track = engine::Sprite::create(kTrack);
    track->setName("track");
    track->setPosition(kBarCentre);
    addChild(track);

    auto bar = engine::LoadingBar::create(kBar, 0);
    bar->setName("progress");
    bar->setPosition(kBarCentre);
    m_pBar = bar.get();
    addChild(bar);

    std::vector<std::string> frames;
    for (int i = 1; i <= kFigureFrames; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, kFigureFrame, i);
        frames.emplace_back(name);
    }
    auto figure = engine::Sprite::create(frames.front());
    figure->setName("figure");
    figure->setAnchor({0.5f, 0});
    m_pFigure = figure.get();
    bar->addChild(figure);
    figure->runAction(engine::act::animate(frames, kFigureFrameTime, 0));
    placeFigure();

    schedule(kStepTimer, kStepInterval, [this](float) { step(); });
}

float TransitionLayer::percent() const {
    return m_pBar->percent();
}

void TransitionLayer::step() {
    const float now = m_pBar->percent();
    // From 0 it takes 50 steps, or 2.5 s, to reach 100, which is shown for one step before the bar
    // returns to 0.
    m_pBar->setPercent(now >= 100 ? 0 : now + kStepPercent);
    placeFigure();
}

void TransitionLayer::placeFigure() {
    const engine::Size bar = m_pBar->size();
    // The figure is a child of the bar, so this is in the bar's own coordinates: at 50 percent of
    // a 400 wide bar x is 200.
    m_pFigure->setPosition(m_pBar->percent() * bar.width / 100, bar.height);
}

void TransitionLayer::hide() {
    // Without this a second call would start the slide again and schedule the removal anew.
    if (m_bHiding) return;
    m_bHiding = true;
    runAction(engine::act::moveTo(kSlideTime, {-engine::Director::kDesignSize.width, 0}));
    // The delay is longer than the slide, 1 s against 0.6 s, so the movement can finish first.
    scheduleOnce(kRemoveTimer, kRemoveDelay, [this](float) {
        const auto keep = shared();  // the parent may hold the last reference
        unschedule(kStepTimer);
        stopAllActions();
        m_pFigure->stopAllActions();
        setVisible(false);
        removeFromParent();
    });
}
