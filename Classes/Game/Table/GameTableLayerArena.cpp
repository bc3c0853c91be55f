// The arena around the hands, and the room's look: titles and seat icons,
// the arena's score and stamina boards, match messages, the score count-up,
// stamina lost and bought, the round-end screen.

#include <algorithm>
#include <cstdio>

#include "Engine/Actions.h"
#include "Engine/Label.h"
#include "Engine/Menu.h"
#include "Engine/MenuItem.h"
#include "Engine/Sprite.h"
#include "Game/Panels/ArenaDialogs.h"
#include "Game/Table/GameResultScene.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/ITableSceneLink.h"
#include "Game/Table/TablePictures.h"
#include "Global/AlertLayer.h"
#include "Global/AppGlobals.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"

namespace {
// A bit mask, tested with & against g_nCurrentServerType. One server value may therefore carry
// several flags, and the order of the tests decides which one wins.
constexpr int kServerTypeTraining = 8;
// Returns a reference into the hall's singleton, so changes made through it are shared with the
// hall and outlive this layer.
ArenaState& Arena() {
    return HallDataManager::getInstance()->getArenaState();
}
}  // namespace

// Can be called again whenever the room changes, because it takes down the arena boards before it
// decides whether to build them. Gold is tested before training and training before arena.
void GameTableLayer::doSetRoomFeature() {
    for (const char* name : {"menuGameRedouble", "menuGameGetGold"}) {
        // The cast gives null for a missing node or one of another type, and that button is then
        // skipped.
        if (auto* item = dynamic_cast<engine::MenuItem*>(node(name))) {
            item->setVisible(!g_bIsOfflineMode);
            item->setEnabled(!g_bIsOfflineMode);
        }
    }
    auto* title = dynamic_cast<engine::Sprite*>(node("sprGameTableTitle"));
    const auto seatIcons = [this](const char* picture) {
        for (int v = 0; v < 3; ++v)
            if (auto* icon = dynamic_cast<engine::Sprite*>(node("sprGameCoin" + std::to_string(v))))
                icon->setPicture(picture);
    };
    // Removed before the offline return below; otherwise boards from an earlier arena room would
    // stay on an offline table.
    RemoveNamed(this, "aArenaScoreBg");
    RemoveNamed(this, "aArenaStaminaBg");
    RemoveNamed(this, "aArenaRuleMenu");
    if (g_bIsOfflineMode) {
        // Game kinds other than 0 and 1 keep the title picture already there.
        if (title != nullptr && (g_nCurrentGameKind == 0 || g_nCurrentGameKind == 1))
            title->setPicture(g_nCurrentGameKind == 0 ? "Game/sprGameTitle7.png"
                                                      : "Game/sprGameTitle8.png");
        seatIcons("Game/sprGameScore.png");
        return;
    }
    if ((g_nCurrentServerType & kServerTypeGold) != 0) {
        if (title != nullptr && g_nCurrentRoomType >= 1 && g_nCurrentRoomType <= 4)
            title->setPicture("Game/sprGameTitle" + std::to_string(g_nCurrentRoomType) + ".png");
    } else if ((g_nCurrentServerType & kServerTypeTraining) != 0) {
        if (title != nullptr) title->setPicture("Game/sprGameTitle5.png");
    } else if ((g_nCurrentServerType & kServerTypeArena) != 0) {
        if (title != nullptr) title->setPicture("Game/sprGameTitle6.png");
        // The score board top left, the stamina board top right.
        auto score = engine::Sprite::create("res/Arena/sprArenaScoreBg.png");
        score->setName("aArenaScoreBg");
        const engine::Size s = score->size();
        // Positions are centres, so half the width in and half the height down from 800 puts the
        // board flush in the top left corner.
        score->setPosition(s.width / 2, 800 - s.height / 2);
        auto label = engine::Label::create("0", 30);
        label->setName("aTxtArenaScore");
        label->setColor({255, 227, 150});
        label->setBox({140, 38});
        label->setAlign(engine::HAlign::Center);
        label->setPosition(190, 22);
        score->addChild(label);
        addChild(score, 5);
        auto stamina = engine::Sprite::create("res/Arena/sprStaminaLogoBg.png");
        stamina->setName("aArenaStaminaBg");
        // Uses the score board's height on purpose of alignment: both boards then have their
        // centres on one line even if their pictures differ in height.
        stamina->setPosition(1280 - stamina->size().width / 2, 800 - s.height / 2);
        for (int i = 0; i < 3; ++i) {
            auto icon = engine::Sprite::create("res/Arena/sprSmallStaminaLogo2.png");
            // The names aStamina0 to aStamina2 are how the stamina methods find the icons again.
            // They sit at x = 50, 100 and 150 within the board.
            icon->setName("aStamina" + std::to_string(i));
            icon->setPosition(50.0f + 50.0f * static_cast<float>(i), 21);
            stamina->addChild(icon);
        }
        addChild(stamina, 5);
        // Has to follow addChild, because the method looks the board up among this layer's
        // children. Called earlier it would find none and leave all three icons visible, whatever
        // the real stamina.
        setGameTableStamina();
    }
    // Gold must be ruled out again here because this test stands outside the chain above.
    if ((g_nCurrentServerType & kServerTypeArena) != 0 &&
        (g_nCurrentServerType & kServerTypeGold) == 0) {
        auto menu = engine::Menu::create();
        menu->setName("aArenaRuleMenu");
        auto rule =
            engine::MenuItem::create("res/Arena/menuScoreRule.png", "res/Arena/menuScoreRule.png");
        rule->setName("menuScoreRule");
        rule->setPosition(310, 775);
        rule->setCallback([this](engine::MenuItem&) { onMenuShowArenaScoreRule(); });
        menu->addChild(rule);
        addChild(menu, 1);
    }
    // Arena rooms share the coin picture with gold rooms; only the training flag selects the
    // ticket.
    seatIcons((g_nCurrentServerType & kServerTypeTraining) != 0 ? "Game/sprGameTicket.png"
                                                                : "Game/sprGameCoin.png");
}

// Redraws the icons from the shared count. With nStamina at 2, icons 0 and 1 show and icon 2 is
// hidden; zero or less hides them all. Without a board it does nothing, so message handlers may
// call it in any room.
void GameTableLayer::setGameTableStamina() {
    engine::Node* const board = childByName("aArenaStaminaBg");
    if (board == nullptr) return;
    for (int i = 0; i < 3; ++i) {
        auto* icon =
            dynamic_cast<engine::Sprite*>(board->childByName("aStamina" + std::to_string(i)));
        if (icon == nullptr) continue;
        // A breaking animation may still be running. Left alone, it would go on changing the
        // picture and then hide an icon that has just been restored.
        icon->stopAllActions();
        icon->setPicture("res/Arena/sprSmallStaminaLogo2.png");
        icon->setVisible(i < Arena().nStamina);
    }
}

void GameTableLayer::reduceGameTableStamina() {
    ArenaState& arena = Arena();
    // A count outside 1 to 3 has no icon to break, so it is set to 0 and the board simply redrawn.
    if (arena.nStamina < 1 || arena.nStamina > 3) {
        arena.nStamina = 0;
        setGameTableStamina();
        return;
    }
    // Lowering first makes the new count the index of the icon to break: 3 becomes 2, and
    // aStamina2 is the last one shown.
    --arena.nStamina;
    engine::Node* const board = childByName("aArenaStaminaBg");
    auto* icon = board != nullptr ? dynamic_cast<engine::Sprite*>(board->childByName(
                                        "aStamina" + std::to_string(arena.nStamina)))
                                  : nullptr;
    if (icon == nullptr) {
        setGameTableStamina();
        return;
    }
    std::vector<std::string> frames;
    for (int i = 1; i <= 10; ++i)
        frames.push_back("res/Arena/Ani-Broken/" + std::to_string(i) + ".png");
    // Ten frames of 0.1 s take one second. The redraw at the end puts the whole picture back on
    // the hidden icon, ready for when stamina returns.
    icon->runAction(
        engine::act::sequence({engine::act::animate(frames, 0.1f), engine::act::call([this, icon] {
                                   icon->setVisible(false);
                                   setGameTableStamina();
                               })}));
}

void GameTableLayer::tickArenaTime() {
    ArenaState& arena = Arena();
    // Counts down by one per call, only with a match joined, and stops at 0 so the time left
    // cannot turn negative.
    if (arena.nMatchID > 0 && arena.nLeftTime > 0) --arena.nLeftTime;
}

void GameTableLayer::onSubUserMatchInfo(const CMD_GR_UserMatchInfo& rec) {
    ArenaState& arena = Arena();
    arena.nStamina = rec.cbStamina;
    // The name may fill its array without a closing zero, so strnlen keeps the read within the
    // field.
    arena.strMatchName.assign(rec.szMatchName, strnlen(rec.szMatchName, sizeof rec.szMatchName));
    arena.nLeftTime = rec.lTimeLeft;
    arena.nScore = rec.lScore;
    setGameTableStamina();
}

void GameTableLayer::onSubSignUpMatchSuccessed(const CMD_GR_SignUpMatchSuccessed& rec) {
    ArenaState& arena = Arena();
    arena.nLeftTime = rec.lTimeLeft;
    arena.nStamina = rec.cbStamina;
    // A new entry starts with no score and no hands played; time and stamina come from the
    // server's reply.
    arena.nScore = 0;
    arena.nPlayCount = 0;
    setGameTableStamina();
}

void GameTableLayer::onSubSignUpMatchFailed(const std::string& text) {
    auto* question = QuestionScene::show(
        this, "温馨提示", text,
        [this](QuestionScene&, int) {
            if (m_pScene != nullptr) m_pScene->doGoBackToLobbyScene(2000);
        },
        QuestionScene::TYPE_OK_ONLY);
    if (question != nullptr) question->setZ(100);
}

void GameTableLayer::onSubShowAddStamina(const CMD_GR_ShowAddStamina& rec) {
    // Stored even when the dialog cannot open yet, so that it can still be shown once the result
    // panel is ready.
    m_StaminaOffer = ArenaAddStaminaData{rec.lPrice, rec.lPrizeTickets, rec.lPointsShort};
    auto* result = dynamic_cast<GameResultScene*>(childByTag(kTagResultLayer));
    if (result != nullptr && result->isReady() && !m_bMatchFinished) doShowAddStaminaScene();
}

void GameTableLayer::onSubAddStaminaSuccessed(const CMD_GR_AddStaminaSuccessed& rec) {
    Arena().nStamina = rec.cbStamina;
    // 64 bytes are enough: in UTF-8 the text takes 24 + 6 bytes, a 32-bit number at most 11 and
    // the closing zero 1, which makes 42.
    char text[64];
    std::snprintf(text, sizeof text, "补充体力成功花费%d钻石", rec.lDiamondsSpent);
    showAlert(text, {640, 400}, 3);
    setGameTableStamina();
    // Both neighbours are cleared and the reconnect flag dropped before a new seat is requested,
    // since the player may meet other opponents there.
    fillSeat(0, nullptr);
    fillSeat(2, nullptr);
    if (m_pScene != nullptr) {
        m_pScene->setReconnectFlag(false);
        m_pScene->doAutoSit(0xFFFF);
    }
}

void GameTableLayer::onSubAddStaminaFailed(const std::string& text) {
    // The match is on the exact wording, so if the server's text changes in any way it is shown as
    // it came instead of this longer hint.
    showAlert(text == "您的钻石不足" ? "您的钻石不足,无法补充体力,请结束本轮游戏后,到商城购买钻石!"
                                     : text,
              {640, 400}, 2);
    // The wait matches the alert's two seconds, so the player can read the reason before the match
    // is ended. The scene pointer is tested when the timer fires, not when it is set.
    scheduleOnce("finishMatch", 2, [this](float) {
        removeChildByTag(kTagAlertLayer);
        if (m_pScene != nullptr) m_pScene->sendFinishMatchMsg();
    });
}

void GameTableLayer::onSubFinishMatch(const CMD_GR_FinishMatch& rec) {
    ArenaResult& last = HallDataManager::getInstance()->getArenaResult();
    last.nScore = rec.lScore;
    last.nMaxScore = rec.lMaxScore;
    last.nPlayCount = rec.wPlayCount;
    m_bMatchFinished = true;
    // With a hand result still pending, the flag set above is all that is left behind, so the
    // round-end screen does not cover that result.
    if (!m_bResultPending) doShowArenaOverScene();
}

void GameTableLayer::doShowAddStaminaScene() {
    // Removing a dialog of the same name first keeps a repeated offer from stacking two of them.
    RemoveNamed(this, "ArenaAddStaminaScene");
    auto dialog = ArenaAddStaminaScene::createLayer(m_StaminaOffer);
    dialog->setChoice([this](const int choice) { onArenaAddStaminaBtnClickCallback(choice); });
    addChild(dialog, 101);
}

void GameTableLayer::doShowArenaOverScene() {
    RemoveNamed(this, "ArenaRoundEndScene");
    // Reads the figures from the hall's copy, so onSubFinishMatch must have stored them before
    // this opens.
    const ArenaResult& last = HallDataManager::getInstance()->getArenaResult();
    auto dialog = ArenaRoundEndScene::create(last.nScore, last.nMaxScore, last.nPlayCount);
    dialog->setChoice([this](const int choice) { onArenaRoundEndBtnClickCallback(choice); });
    addChild(dialog, 101);
}

void GameTableLayer::onArenaAddStaminaBtnClickCallback(const int nChoice) {
    // The old hand is cleared before anything is sent, so the server's reply meets a reset table.
    // This happens even without a scene.
    removeChildByTag(kTagResultLayer);
    resetAllData(true);
    resetInterface();
    if (m_pScene == nullptr) return;
    if (nChoice == 1)
        m_pScene->sendFinishMatchMsg();
    else if (nChoice == 2)
        m_pScene->sendAddStaminaMsg();
}

void GameTableLayer::onArenaRoundEndBtnClickCallback(const int nChoice) {
    removeChildByTag(kTagResultLayer);
    if (m_pScene == nullptr) return;
    if (nChoice == 1) {
        m_pScene->doGoBackToLobbyScene(2000);
    } else if (nChoice == 2) {
        // The same steps as after a stamina purchase: empty the neighbours, drop the reconnect
        // flag, then ask for a seat.
        fillSeat(0, nullptr);
        fillSeat(2, nullptr);
        m_pScene->setReconnectFlag(false);
        m_pScene->doAutoSit(0xFFFF);
    }
}

void GameTableLayer::onMenuShowArenaScoreRule() {
    // Repeated taps on the rule button replace the open page instead of adding another.
    RemoveNamed(this, "ArenaScoreRuleScene");
    addChild(ArenaScoreRuleScene::create(), 1);
}
