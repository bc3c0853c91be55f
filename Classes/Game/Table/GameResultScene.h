#pragma once
// The end-of-hand screen laid over the table (tag 3002, z 100): won or lost,
// landlord or farmer, the player's gain or loss and the three players'
// values by room kind, the items dropped to him, a tip, and in arena rooms
// the score count-up and the lost stamina. Its buttons hand the player's
// choice to the table layer; it sends nothing itself.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Layer.h"
#include "Game/Table/GameResult.h"

class GameTableLayer;
namespace engine {
class DigitLabel;
}

class GameResultScene : public engine::Layer {
public:
    static constexpr const char* kLayout = "layout/GameResult.json";
    static constexpr const char* kWinStrip = "res/gamePanel/game/sprGameEndWinNum.png";
    static constexpr const char* kLostStrip = "res/gamePanel/game/sprGameEndLostNum.png";
    static constexpr const char* kPanelFont = "res/Default/defaultBMFont.fnt";

    static std::shared_ptr<GameResultScene> createLayer(GameTableLayer* pTable);
    const char* kind() const override { return "GameResultScene"; }

    void setGameEndData(int nOwnChair, int nLordChair, const tagGameResult& record);
    void setSelfDropInfoCount(int nColourEggs, int nVouchers);
    void setStopLostSuccess(int nValue);
    void doShowGameResultLayerAction();
    void doHideGameResultLayerAction();
    void playFailedAnimation(bool bAsLandlord);
    void flash();
    void playFreeButtonAnimation();
    void playStaminaBrokenAnimation();

    bool isReady() const { return m_bReady; }
    bool isLost() const { return m_bLost; }
    bool isDetailShown() const { return m_bDetail; }
    int arenaGain() const { return m_nArenaGain; }
    const std::vector<std::string>& tips() const { return m_tips; }
    // The digit label of the own panel: the upper one at (90, 82), the lower at (90, 22).
    engine::DigitLabel* scoreLabel(bool bUpper) const;

private:
    bool build();
    void setButtonsEnabled(bool on);
    void onOpened();
    void readyAfterStamina();
    engine::DigitLabel* addScore(const char* name, long value, float x, float y,
                                 bool bSigned = true);
    void addPanelValue(int nChair, long value, float x);

    GameTableLayer* m_pTable = nullptr;
    engine::Node* m_pRoot = nullptr;
    bool m_bDetail = false;
    bool m_bLost = false;
    bool m_bReady = false;
    int m_nArenaGain = 0;
    std::vector<std::string> m_tips;
};
