#pragma once
// The tip the hall shows while the player still has a running arena match:
// the arena's name and score, the stamina left, and the time left of the
// day's match as a bar and a text, redrawn every second by the hall. The
// player gives up (choice 1), goes on (2) or just closes it; every button
// slides the tip out first. When the time has run out the tip goes.

#include <functional>
#include <memory>

#include "Hall/HallWindow/HallWindow.h"

class ArenaEnterTipsScene : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/ArenaEnterTipsScene.json";
    static constexpr int kDaySeconds = 86400;
    enum : int { CHOICE_GIVE_UP = 1, CHOICE_CONTINUE = 2 };
    using Callback = std::function<void(int nChoice)>;

    static std::shared_ptr<ArenaEnterTipsScene> create();
    ArenaEnterTipsScene();
    const char* kind() const override { return "ArenaEnterTipsScene"; }

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    void onHallArenaTick() override { doUpdateSurplusTime(); }
    void doUpdateSurplusTime();
    engine::Node* root() const { return m_pRoot; }

private:
    void redrawTime(int nLeft);
    void choose(int nChoice);

    engine::Node* m_pRoot = nullptr;
    Callback m_callback;
};
