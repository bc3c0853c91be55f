#pragma once
// The card counter beside the table: how many cards of each rank the
// opponents still hold, unlocked for one hand by using a counter (prop 600).
// Built by the table layer in gold and arena rooms (tag 3003).

#include <array>
#include <cstdint>
#include <memory>

#include "Engine/Layer.h"

class GameTableLayer;
namespace engine {
class DigitLabel;
}

class GameRecordLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "layout/GameRecord.json";
    static constexpr int kTag = 3003;
    enum { MODE_NO_TOOL = 1, MODE_COUNTS = 2 };

    static std::shared_ptr<GameRecordLayer> create(GameTableLayer* pTable);
    const char* kind() const override { return "GameRecordLayer"; }

    void doShowGameRecordDetail(bool bShow, int nMode);
    // The 15 numbers, big joker leftmost.
    void doUpdateRecordCount(const uint8_t cbCounts[15]);
    // From the played counts and the own hand: what the opponents still hold.
    void doCountSurplusCard(const uint8_t cbPlayed[15], const uint8_t cbOwn[15]);
    void doUpdateRecordToolCount(uint32_t dwCount);
    void onUseGameRecordToolSuccess();
    // No counter left: the view tells why, and offers one when the player can pay.
    void onUseGameRecordToolFailed(int64_t lPlayerGold);
    bool isRecordLayerOpened() const;
    bool isUnlocked() const { return m_bUnlocked; }
    // The table closes the counter at the end of a hand and on every reset.
    void closeForHand();
    uint32_t toolCount() const { return m_dwToolCount; }
    const std::array<int, 15>& shownCounts() const { return m_nShown; }
    void onMenuGameRecord();

private:
    bool build();
    engine::Node* m_pRoot = nullptr;
    GameTableLayer* m_pTable = nullptr;
    uint32_t m_dwToolCount = 0;
    bool m_bUnlocked = false;
    std::array<engine::DigitLabel*, 15> m_pLabels{};
    std::array<int, 15> m_nShown{};
};
