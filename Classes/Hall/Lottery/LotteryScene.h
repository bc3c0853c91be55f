#pragma once
// The lottery wheel. A draw of 1, 3, 5, 10, 50 or 100 spins costs 20000 gold
// per spin that the player's spin tickets do not cover. The result is always
// the service's: the "run_spin" answer names the prizes, the wheel turns to
// the first prize's sector (12 sectors of 30 degrees) and each prize's text
// rises in turn; the hall's treasure follows what the answer says was paid
// and won. Two record lists (the winners, the player's own draws) are asked
// for the first time their tab is chosen; every prize drawn here goes to the
// top of both. While the wheel turns and the texts rise, touches are blocked.

#include <memory>
#include <string>
#include <vector>

#include "Hall/HallWindow/HallWindow.h"
#include "Hall/Web/WebRecords.h"

namespace engine {
class CheckBox;
class ListView;
}  // namespace engine

class LotteryScene : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/LotteryScene.json";
    static constexpr int64_t kSpinPrice = 20000;
    static constexpr int kSpinCounts[] = {1, 3, 5, 10, 50, 100};
    static constexpr int kSectors = 12;
    static constexpr float kSectorDegrees = 30;
    static constexpr float kTurnSeconds = 5;
    static constexpr int kTouchBlockTag = -5001;
    static constexpr engine::Vec2 kPrizeTextAt{660, 300};
    static constexpr float kPrizeFontSize = 40;
    static constexpr float kPrizeRise = 300;
    static constexpr float kPrizeRiseSeconds = 0.5f;
    static constexpr engine::Size kRecordRowSize{270, 35};
    static constexpr int kPropGold = 3;
    static constexpr int kPropVoucher = 260;
    static constexpr int kPropRewardTicket = 264;
    static constexpr int kGuideFlagBit = 1 << 8;
    static constexpr const char* kGuideKey = "GuideStep";
    static constexpr const char* kTurnSound = "System/LotteryTurn";
    static constexpr const char* kWinSound = "System/LotteryWin";

    static std::shared_ptr<LotteryScene> create();
    LotteryScene();
    const char* kind() const override { return "LotteryScene"; }

    bool onHallAnswer(const WebAnswer& answer) override;
    void onHallTreasureChanged() override { refreshCounts(); }

    // The wheel's end angle for a prize in the sector (1 to 12).
    static float EndAngle(int nSector);
    // The delay between two prizes' texts for a draw of that many spins.
    static float PrizeStep(int nCount);
    // Gold the chosen count costs beyond the spin tickets.
    int64_t drawCost() const;

    void chooseCount(int nCount);
    void clickStart();
    void clickRecharge();
    // 0 winners, 1 the player's own draws.
    void selectTab(int nTab);

    int spinCount() const { return m_nSpinCount; }
    int undelivered() const { return m_nUndelivered; }
    const std::vector<SpinPrize>& lastPrizes() const { return m_lastPrizes; }
    engine::Node* wheel() const { return m_pWheel; }
    engine::ListView* winnerList() const { return m_pWinnerList; }
    engine::ListView* myList() const { return m_pMyList; }
    bool isTurning() const;

protected:
    void onShowFinished() override;

private:
    void bindSpinCounts();
    void refreshCounts();
    void onRecords(const WebAnswer& answer, bool bMine);
    void onDraw(const WebAnswer& answer);
    void showPrizeTexts();
    void addRecordRow(engine::ListView* list, const std::string& name, const std::string& prize,
                      bool bAtTop);
    void showGuide(int nStep);
    void onGuideChoice(int nChoice);

    engine::Node* m_pRoot = nullptr;
    engine::Node* m_pWheel = nullptr;
    engine::ListView* m_pWinnerList = nullptr;
    engine::ListView* m_pMyList = nullptr;
    std::vector<engine::CheckBox*> m_boxes;
    int m_nSpinCount = 1;
    bool m_bWinnersLoaded = false;
    bool m_bMineLoaded = false;
    int m_nTab = 0;
    std::vector<SpinPrize> m_lastPrizes;
    int64_t m_lGoldWon = 0;
    int64_t m_lGoldChange = 0;
    int64_t m_lVouchersWon = 0;
    int64_t m_lTicketsWon = 0;
    int m_nUndelivered = 0;
    bool m_bGuideAfterDraw = false;
};
