#include "Game/Table/GameResultScene.h"

#include <cstdio>

#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/Button.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/DigitLabel.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Sprite.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/GameTableLayer.h"
#include "Global/SoundMgr.h"
#include "Server/CMD_Game.h"

std::shared_ptr<GameResultScene> GameResultScene::createLayer(GameTableLayer* const pTable) {
    auto layer = std::make_shared<GameResultScene>();
    layer->m_pTable = pTable;
    if (!layer->build()) return nullptr;
    return layer;
}

bool GameResultScene::build() {
    setName("GameResultScene");
    setBlocksTouches(true);
    engine::CallbackRegistry callbacks;
    callbacks
        .onClick("onResultBack",
                 [this](engine::Node&) {
                     if (m_bReady && m_pTable != nullptr) m_pTable->doGameResultEvent(0);
                 })
        .onClick("onResultAgain",
                 [this](engine::Node&) {
                     if (m_bReady && m_pTable != nullptr) m_pTable->doGameResultEvent(2);
                 })
        .onClick("onResultDetail", [this](engine::Node&) {
            if (!m_bReady) return;
            TableSound::effect("System/ButtonClick");
            m_bDetail = !m_bDetail;
            if (engine::Node* p = m_pRoot->findDeep("resultPanel1")) p->setVisible(!m_bDetail);
            if (engine::Node* p = m_pRoot->findDeep("resultPanel2")) p->setVisible(m_bDetail);
        });
    std::string error;
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout, callbacks, &error);
    if (!error.empty()) base::Log::Warn("result layout: %s", error.c_str());
    m_pRoot = root.get();
    addChild(root);
    if (engine::Node* p = m_pRoot->findDeep("resultPanel2")) p->setVisible(false);
    setButtonsEnabled(false);
    return true;
}

void GameResultScene::setButtonsEnabled(const bool on) {
    for (const char* name : {"btnBack", "btnAgain", "btnDetail"})
        if (auto* b = m_pRoot->findDeep<engine::Button>(name)) b->setEnabled(on);
}

namespace {
std::string Signed(const long v) {
    char text[32];
    std::snprintf(text, sizeof text, v >= 0 ? "+%ld" : "%ld", v);
    return text;
}
}  // namespace

void GameResultScene::setGameEndData(const int nOwnChair, const int nLordChair,
                                     const tagGameResult& record) {
    SoundMgr::getInstance()->doStopBackGroundMusic();
    const int own = nOwnChair >= 0 && nOwnChair < 3 ? nOwnChair : 0;
    const bool bWon = (record.cbResultFlag[own] & GAME_RESULT_WIN) != 0 &&
                      (record.cbResultFlag[own] & GAME_RESULT_LOST) == 0;
    const bool bLord = nOwnChair == nLordChair;
    m_bLost = !bWon;
    TableSound::effect(bWon ? "GameCard/GameWin1" : "GameCard/GameLose1");
    if (auto* title = m_pRoot->findDeep<engine::Sprite>("resultTitle"))
        title->setPicture(bWon ? "res/gamePanel/game/sprGameEndTitleBg1.png"
                               : "res/gamePanel/game/sprGameEndTitleBg2.png");
    if (auto* result = m_pRoot->findDeep<engine::Sprite>("spResult"))
        result->setPicture(bWon ? "res/gamePanel/game/sprGameEndWin.png"
                                : "res/gamePanel/game/sprGameEndLost.png");
    if (auto* role = m_pRoot->findDeep<engine::Sprite>("spRole"))
        role->setPicture(std::string("res/gamePanel/game/sprGameEnd") +
                         (bLord ? "Lorder" : "Farmer") + (bWon ? "1" : "2") + ".png");
    ISoundMgr* const sound = SoundMgr::getInstance();
    sound->setCardLessFlag(false);
    sound->setAudioSwitchGameBackground(AudioSwitchGameEmotionNormal);
    if (auto* name = m_pRoot->findDeep<engine::Label>("txtName"))
        name->setText(record.szNickName[own]);
    const long score = record.lGameScore[own];
    if (auto* strip = m_pRoot->findDeep<engine::DigitLabel>("myScore")) {
        strip->setStrip(score >= 0 ? "res/gamePanel/game/sprGameEndWinNum.png"
                                   : "res/gamePanel/game/sprGameEndLostNum.png",
                        24, 32, score >= 0 ? '+' : '-');
        strip->setText(Signed(score));
    }
    if (auto* m = m_pRoot->findDeep<engine::Label>("txtMultiple"))
        m->setText("倍数 " + std::to_string(record.lTotalMultiple[own]));
    for (int c = 0; c < 3; ++c) {
        const std::string n = std::to_string(c + 1);
        if (auto* l = m_pRoot->findDeep<engine::Label>("txtName" + n))
            l->setText(std::string(record.szNickName[c]) + (c == nLordChair ? "（地主）" : ""));
        if (auto* l = m_pRoot->findDeep<engine::Label>("txtScore" + n)) {
            l->setText(Signed(record.lGameScore[c]));
            l->setColor(record.lGameScore[c] >= 0 ? engine::Color3{255, 220, 60}
                                                  : engine::Color3{255, 80, 60});
        }
        if (auto* l = m_pRoot->findDeep<engine::Label>("txtMulti" + n))
            l->setText(std::to_string(record.lTotalMultiple[c]));
    }
}

void GameResultScene::setSelfDropInfoCount(const int nColourEggs, const int nVouchers) {
    if (auto* l = m_pRoot->findDeep<engine::Label>("txtColorEgg")) {
        l->setVisible(nColourEggs > 0 || nVouchers > 0);
        std::string text;
        if (nColourEggs > 0) text += "彩蛋 +" + std::to_string(nColourEggs) + "  ";
        if (nVouchers > 0) text += "话费券 +" + std::to_string(nVouchers);
        l->setText(text);
    }
}

void GameResultScene::setStopLostSuccess(int) {
    if (auto* strip = m_pRoot->findDeep<engine::DigitLabel>("myScore")) strip->setText("-0");
}

void GameResultScene::doShowGameResultLayerAction() {
    setPosition(1280, 0);
    runAction(engine::act::sequence(
        {engine::act::easeExpOut(engine::act::moveTo(0.5f, {0, 0})), engine::act::call([this] {
             m_bReady = true;
             setButtonsEnabled(true);
         })}));
}

void GameResultScene::doHideGameResultLayerAction() {
    runAction(engine::act::sequence({engine::act::easeExpOut(engine::act::moveTo(0.5f, {1280, 0})),
                                     engine::act::call([this] { stopAllActions(); })}));
}
