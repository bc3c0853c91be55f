#pragma once
// The end-of-hand panel laid over the table (tag 3002, z 100): won or lost,
// landlord or farmer, the three players' scores and multiples, and the
// choices back and again, handed to the table layer.

#include <memory>

#include "Engine/Layer.h"
#include "Game/Table/GameResult.h"

class GameTableLayer;

class GameResultScene : public engine::Layer {
public:
    static constexpr const char* kLayout = "layout/GameResult.json";

    static std::shared_ptr<GameResultScene> createLayer(GameTableLayer* pTable);
    const char* kind() const override { return "GameResultScene"; }

    void setGameEndData(int nOwnChair, int nLordChair, const tagGameResult& record);
    void setSelfDropInfoCount(int nColourEggs, int nVouchers);
    void setStopLostSuccess(int nValue);
    void doShowGameResultLayerAction();
    void doHideGameResultLayerAction();
    bool isReady() const { return m_bReady; }
    bool isLost() const { return m_bLost; }
    bool isDetailShown() const { return m_bDetail; }

private:
    bool build();
    void setButtonsEnabled(bool on);

    GameTableLayer* m_pTable = nullptr;
    engine::Node* m_pRoot = nullptr;
    bool m_bDetail = false;
    bool m_bLost = false;
    bool m_bReady = false;
};
