/*
 * Shows the state of an arena match and asks whether to continue or give up. The constructor fills
 * the layout once from the shared ArenaState; after that doUpdateSurplusTime redraws only the time
 * and has to be called to keep it current. Texts, icons and the bar are skipped when the layout
 * lacks them.
 */
#include "Hall/Arena/ArenaEnterTipsScene.h"

#include <algorithm>

#include "Engine/LoadingBar.h"
#include "Engine/Text.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallWindow/HallWindows.h"

std::shared_ptr<ArenaEnterTipsScene> ArenaEnterTipsScene::create() {
    auto tip = std::make_shared<ArenaEnterTipsScene>();
    tip->doShowCurrentLayerAction();
    return tip;
}

ArenaEnterTipsScene::ArenaEnterTipsScene() {
    setName(kArenaEnterTipsName);
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    // 0 stands for closing without a choice: choose hides the tip but doesn't run the callback.
    bindClick(m_pRoot, "btnClose", [this] { choose(0); });
    bindClick(m_pRoot, "btnGiveUp", [this] { choose(CHOICE_GIVE_UP); });
    bindClick(m_pRoot, "btnContinue", [this] { choose(CHOICE_CONTINUE); });
    const ArenaState& arena = HallDataManager::getInstance()->getArenaState();
    if (auto* const name = m_pRoot->find<engine::Text>("sprRoomType/txtRoomType"))
        name->setText(arena.strMatchName);
    if (auto* const score = m_pRoot->find<engine::Text>("sprArenaScore/txtArenaScore"))
        score->setText(std::to_string(arena.nScore));
    const int shown = std::min(arena.nStamina, 3);
    for (int i = 0; i < 3; ++i) {
        // Icons are numbered from 1: a stamina of 2 shows icons 1 and 2 and hides 3, and 5 shows
        // all three.
        const std::string name = "sprSurplusStamina/sprBigStaminaFront" + std::to_string(i + 1);
        if (engine::Node* const icon = m_pRoot->find(name)) icon->setVisible(i < shown);
    }
    redrawTime(arena.nLeftTime);
}

void ArenaEnterTipsScene::redrawTime(const int nLeft) {
    const int left = std::max(0, nLeft);
    if (auto* const bar = m_pRoot->findDeep<engine::LoadingBar>("loadProgress"))
        bar->setPercent(static_cast<float>(left) * 100.0f / kDaySeconds);
    // 3725 seconds left give 1 hour, 2 minutes and 5 seconds.
    if (auto* const text = m_pRoot->findDeep<engine::Text>("txtSurplusTime"))
        text->setText(Format("剩余%d小时%d分%d秒", left / 3600, left % 3600 / 60, left % 60));
}

void ArenaEnterTipsScene::doUpdateSurplusTime() {
    if (isHiding()) return;
    const int left = HallDataManager::getInstance()->getArenaState().nLeftTime;
    // When time runs out the tip closes itself without calling m_callback.
    if (left < 1) {
        doHideCurrentLayerAction();
        return;
    }
    redrawTime(left);
}

void ArenaEnterTipsScene::choose(const int nChoice) {
    // Clicks that arrive while the tip is hiding are dropped, so a second click doesn't report a
    // second choice.
    if (isHiding()) return;
    doHideCurrentLayerAction();
    if (nChoice != 0 && m_callback) m_callback(nChoice);
}
