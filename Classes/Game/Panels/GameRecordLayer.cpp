/*
 * Shows the card counter as a row of fifteen numbers, with a second panel for a player who has
 * none to use. m_bUnlocked is the central state: a successful use sets it, closeForHand() clears
 * it, and in between the button only opens and closes the numbers. While it is false, a click
 * during a hand asks the table to use a counter, and the success or failure method then picks the
 * panel. The counts are written into the labels whether or not the panel is visible.
 */
#include "Game/Panels/GameRecordLayer.h"

#include <algorithm>

#include "Base/Log.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/DigitLabel.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/MenuItem.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/GameTableLayer.h"
#include "Hall/HallGlobals.h"

std::shared_ptr<GameRecordLayer> GameRecordLayer::create(GameTableLayer* const pTable) {
    auto layer = std::make_shared<GameRecordLayer>();
    layer->m_pTable = pTable;
    layer->build();
    return layer;
}

bool GameRecordLayer::build() {
    setName("GameRecordLayer");
    engine::CallbackRegistry callbacks;
    callbacks.onClick("onMenuGameRecord", [this](engine::Node&) { onMenuGameRecord(); })
        .onClick("onMenuBuyRecord", [this](engine::Node&) {
            TableSound::effect("System/ButtonClick");
            if (m_pTable != nullptr) m_pTable->buyRecordTool();
        });
    std::string error;
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout, callbacks, &error);
    if (!error.empty()) base::Log::Warn("card counter layout: %s", error.c_str());
    m_pRoot = root.get();
    addChild(root);
    engine::Node* const detail = m_pRoot->findDeep("RecordDetailPanel");
    for (int i = 0; i < 15; ++i) {
        auto label = engine::DigitLabel::create("0", "Game/sprGameRecordNum.png", 21, 26, '0');
        label->setName("recordCount" + std::to_string(i));
        // Positions run from right to left: index 0 stands at x = 610 and index 14 at 610 - 560 =
        // 50.
        label->setPosition(610.0f - 40.0f * static_cast<float>(i), 3);
        m_pLabels[static_cast<size_t>(i)] = label.get();
        if (detail != nullptr) detail->addChild(label);
    }
    doShowGameRecordDetail(false, MODE_COUNTS);
    doUpdateRecordToolCount(0);
    return true;
}

// At most one of the two panels is visible afterwards. With bShow false both are hidden whatever
// nMode says, which is how the other methods close the view.
void GameRecordLayer::doShowGameRecordDetail(const bool bShow, const int nMode) {
    if (engine::Node* p = m_pRoot->findDeep("RecordDetailPanel"))
        p->setVisible(bShow && nMode == MODE_COUNTS);
    if (engine::Node* p = m_pRoot->findDeep("RecordNoToolPanel"))
        p->setVisible(bShow && nMode == MODE_NO_TOOL);
}

bool GameRecordLayer::isRecordLayerOpened() const {
    const engine::Node* const p = m_pRoot->findDeep("RecordDetailPanel");
    return p != nullptr && p->isVisible();
}

void GameRecordLayer::doUpdateRecordCount(const uint8_t cbCounts[15]) {
    for (int i = 0; i < 15; ++i) {
        m_nShown[static_cast<size_t>(i)] = cbCounts[i];
        m_pLabels[static_cast<size_t>(i)]->setText(std::to_string(cbCounts[i]));
    }
}

// Indexes 13 and 14 are the jokers with one card each; the other ranks have four. With 1 played
// and 2 in the own hand, 4 - 1 - 2 = 1 is left. A negative result is raised to 0 before the cast,
// since -1 would turn into 255.
void GameRecordLayer::doCountSurplusCard(const uint8_t cbPlayed[15], const uint8_t cbOwn[15]) {
    uint8_t left[15];
    for (int i = 0; i < 15; ++i) {
        const int full = i >= 13 ? 1 : 4;
        left[i] = static_cast<uint8_t>(std::max(0, full - cbPlayed[i] - cbOwn[i]));
    }
    doUpdateRecordCount(left);
}

// The true count stays in m_dwToolCount; only the label is capped, so 1000 reads 999+.
void GameRecordLayer::doUpdateRecordToolCount(const uint32_t dwCount) {
    m_dwToolCount = dwCount;
    if (auto* label = m_pRoot->findDeep<engine::Label>("ttfGameRecordToolCount"))
        label->setText(dwCount >= 1000 ? "999+" : std::to_string(dwCount));
}

void GameRecordLayer::onUseGameRecordToolSuccess() {
    m_bUnlocked = true;
    // The count is unsigned, so taking one from zero would wrap to a huge number.
    if (m_dwToolCount > 0) doUpdateRecordToolCount(m_dwToolCount - 1);
    doShowGameRecordDetail(true, MODE_COUNTS);
}

void GameRecordLayer::onUseGameRecordToolFailed(const int64_t lPlayerGold) {
    doShowGameRecordDetail(true, MODE_NO_TOOL);
    // The larger of the two limits counts: an entry score of 50 still asks for 100 gold, one of
    // 2000 asks for 2000.
    const bool bCanPay = lPlayerGold >= std::max(g_nMinEnterScore, 100);
    if (auto* tips = m_pRoot->findDeep<engine::Label>("ttfRecordNoToolTips"))
        tips->setText(bCanPay ? "您的记牌器不足，是否花费2元购买24小时记牌器？"
                              : "您的记牌器不足，暂时无法使用哦！");
    if (engine::Node* buy = m_pRoot->findDeep("menuBuyRecord"))
        buy->setVisible(bCanPay && !g_bIsOfflineMode);
}

// Besides hiding both panels this locks the counter, so the next hand needs a new use.
void GameRecordLayer::closeForHand() {
    m_bUnlocked = false;
    doShowGameRecordDetail(false, MODE_COUNTS);
}

void GameRecordLayer::onMenuGameRecord() {
    TableSound::effect("System/ButtonClick");
    engine::Node* const detail = m_pRoot->findDeep("RecordDetailPanel");
    engine::Node* const none = m_pRoot->findDeep("RecordNoToolPanel");
    // An open panel of either sort is closed before anything else, so this click never spends a
    // counter.
    if ((detail != nullptr && detail->isVisible()) || (none != nullptr && none->isVisible())) {
        doShowGameRecordDetail(false, MODE_COUNTS);
        return;
    }
    if (m_bUnlocked) {
        doShowGameRecordDetail(true, MODE_COUNTS);
        return;
    }
    if (m_pTable == nullptr) return;
    const uint8_t phase = m_pTable->getGamePhase();
    // Only these two phases ask for a use; in others the player just gets a hint and keeps the
    // counter.
    if (phase == PHASE_PLAYING || phase == PHASE_PLAYED)
        m_pTable->useRecordTool();
    else
        m_pTable->showTableAlert("牌局还没开始您需要记牌器帮你记什么呢！", {640, 20});
}
