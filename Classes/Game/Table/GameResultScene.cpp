/*
 * Builds the end-of-hand screen, fills it from the record of a finished hand and slides it in. The
 * room kind decides the headings in build(), the scores in setGameEndData() and the steps in
 * onOpened(). m_bReady holds the main buttons back until the slide has ended and, in arena rooms,
 * until the stamina or score animation is over too. Call setGameEndData() before
 * doShowGameResultLayerAction(), because onOpened() relies on the m_bLost and m_nArenaGain it
 * leaves behind. The player's choice goes back to the table through doGameResultEvent().
 */
#include "Game/Table/GameResultScene.h"

#include <cstdio>

#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/Actions.h"
#include "Engine/BitmapLabel.h"
#include "Engine/Button.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/DigitLabel.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Sprite.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/TablePictures.h"
#include "Global/AppGlobals.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Server/CMD_Game.h"

namespace {

// One bit of g_nCurrentServerType, tested with & in Kind() like the other room types.
constexpr int kServerTypeTraining = 8;
const char* const kOfflineTips[] = {"出牌不怕炸！因为胆子大！",
                                    "不怕牌太烂，就怕没炸弹！",
                                    "翻倍翻上天，赢的才开心！",
                                    "不抢地主的农民不是好农民！",
                                    "地主才是真正的高富帅！所以大家才要抢地主！",
                                    "小明就是喜欢输，不要问为什么，有钱，任性！",
                                    "地主是靠抢的，赢牌是靠想的，关键还是要有炸！"};
const char* const kOnlineTips[] = {"手牌好了记得在出牌前使用翻倍卡！能赢更多的金币哦！",
                                   "使用记牌器可以看到牌的剩余数量，防炸弹什么的最好了！",
                                   "亲，如果您的道具内有礼包记着使用哦！",
                                   "打牌累了可以去抽奖哦，各种大奖等你来拿！",
                                   "癞子牌可以当除大小王以外的任意牌使用哦！",
                                   "高倍场里底倍更高，玩的更嗨！",
                                   "亲，记得每日签到哦！连续签到奖励更高！",
                                   "翻倍卡每局只能使用一张，一定要抓住机会哦！"};

// The plus is added only on request and also for zero: 50 gives +50 or 50, 0 gives +0 or 0. A
// negative number has its minus either way.
std::string Signed(const long v, const bool bSigned) {
    char text[32];
    std::snprintf(text, sizeof text, v >= 0 && bSigned ? "+%ld" : "%ld", v);
    return text;
}

// The room kind, first match: training, offline, arena, gold.
enum class RoomKind { Training, Offline, Arena, Gold, Other };
// The type is a set of bits, so the order of the tests matters: with both the training and the
// gold bit set, the room counts as Training.
RoomKind Kind() {
    if ((g_nCurrentServerType & kServerTypeTraining) != 0) return RoomKind::Training;
    if ((g_nCurrentServerType & kServerTypeOffline) != 0) return RoomKind::Offline;
    if ((g_nCurrentServerType & kServerTypeArena) != 0) return RoomKind::Arena;
    if ((g_nCurrentServerType & kServerTypeGold) != 0) return RoomKind::Gold;
    return RoomKind::Other;
}

}  // namespace

std::shared_ptr<GameResultScene> GameResultScene::createLayer(GameTableLayer* const pTable) {
    auto layer = std::make_shared<GameResultScene>();
    layer->m_pTable = pTable;
    // A layer whose layout failed is dropped here, so callers have to expect null.
    if (!layer->build()) return nullptr;
    return layer;
}

bool GameResultScene::build() {
    setName("GameResultScene");
    setBlocksTouches(true);
    // The three main buttons wait for the opening; the guide's do not.
    const auto choose = [this](const int nChoice) {
        if (m_bReady && m_pTable != nullptr) m_pTable->doGameResultEvent(nChoice);
    };
    const auto guide = [this](const int nStep, const int nChoice) {
        // Stored before the table hears of the choice, so the step is already in the settings when
        // the table acts on it.
        base::SettingsStore::Shared().SetInt("GuideStep", nStep);
        if (m_pTable != nullptr) m_pTable->doGameResultEvent(nChoice);
    };
    engine::CallbackRegistry callbacks;
    callbacks.onClick("onResultBack", [choose](engine::Node&) { choose(0); })
        .onClick("onResultAgain", [choose](engine::Node&) { choose(2); })
        .onClick("onResultFree", [](engine::Node&) {})
        .onClick("onResultLottery", [guide](engine::Node&) { guide(5, 4); })
        .onClick("onResultExchange", [guide](engine::Node&) { guide(15, 5); })
        .onClick("onResultDetail", [this](engine::Node&) {
            if (!m_bReady) return;
            TableSound::effect("System/ButtonClick");
            // Both panels are set from the flag after it has turned, so one is visible exactly
            // when the other is not.
            m_bDetail = !m_bDetail;
            if (engine::Node* p = m_pRoot->findDeep("resultPanel1")) p->setVisible(!m_bDetail);
            if (engine::Node* p = m_pRoot->findDeep("resultPanel2")) p->setVisible(m_bDetail);
        });
    std::string error;
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout, callbacks, &error);
    // An error ends the build while m_pRoot is still unset. The other methods use m_pRoot without
    // a test, which is why createLayer() must not hand out such a layer.
    if (!error.empty()) {
        base::Log::Warn("result layout: %s", error.c_str());
        return false;
    }
    m_pRoot = root.get();
    addChild(root);
    if (engine::Node* p = m_pRoot->findDeep("resultPanel2")) p->setVisible(false);
    // These parts are shown only on demand: bgStamina for arena rooms below, btnFree by
    // playFreeButtonAnimation(), the egg and guide parts when there is something dropped to show.
    for (const char* hidden : {"btnFree", "bgColorEgg", "txtColorEgg", "guidePanel", "bgStamina"})
        if (engine::Node* n = m_pRoot->findDeep(hidden)) n->setVisible(false);
    // Headings by the room kind.
    auto* heading = m_pRoot->findDeep<engine::Sprite>("sprScoreHeading");
    auto* col1 = m_pRoot->findDeep<engine::Label>("txtColumn1");
    auto* col2 = m_pRoot->findDeep<engine::Label>("txtColumn2");
    // Gold and other rooms change nothing here and keep the headings of the layout.
    switch (Kind()) {
        case RoomKind::Training:
            if (heading) heading->setPicture("res/gamePanel/game/sprGameEndScore2.png");
            if (col1) col1->setText("训练券");
            if (col2) col2->setText("碎片");
            break;
        case RoomKind::Offline:
            if (heading) heading->setPicture("res/gamePanel/game/sprGameEndScore3.png");
            if (col1) col1->setText("积分");
            if (col2) col2->setVisible(false);
            break;
        case RoomKind::Arena: {
            if (heading) heading->setPicture("res/gamePanel/game/sprGameEndScore4.png");
            if (engine::Node* s = m_pRoot->findDeep("bgStamina")) s->setVisible(true);
            const int stamina = HallDataManager::getInstance()->getArenaState().nStamina;
            // Lights as many icons as there is stamina: with 2 left, icons 1 and 2 are visible and
            // icon 3 is hidden.
            for (int i = 0; i < 3; ++i)
                if (engine::Node* icon =
                        m_pRoot->findDeep("sprBigStaminaFront" + std::to_string(i + 1)))
                    icon->setVisible(i < stamina);
            break;
        }
        default:
            break;
    }
    // The tip list of the mode.
    if (g_bIsOfflineMode)
        m_tips.assign(std::begin(kOfflineTips), std::end(kOfflineTips));
    else
        m_tips.assign(std::begin(kOnlineTips), std::end(kOnlineTips));
    setButtonsEnabled(false);
    return true;
}

// Changes only the widgets. The click handlers look at m_bReady, so code that enables the buttons
// sets both.
void GameResultScene::setButtonsEnabled(const bool on) {
    for (const char* name : {"btnBack", "btnAgain", "btnDetail"})
        if (auto* b = m_pRoot->findDeep<engine::Button>(name)) b->setEnabled(on);
}

engine::DigitLabel* GameResultScene::scoreLabel(const bool bUpper) const {
    return m_pRoot->findDeep<engine::DigitLabel>(bUpper ? "scoreUpper" : "scoreLower");
}

// Zero counts as a win, so it gets the win strip and a plus if one is asked for. Returns null when
// the layout has no bgScore, and callers that use the label must test for it.
engine::DigitLabel* GameResultScene::addScore(const char* const name, const long value,
                                              const float x, const float y, const bool bSigned) {
    engine::Node* const box = m_pRoot->findDeep("bgScore");
    if (box == nullptr) return nullptr;
    const bool bWin = value >= 0;
    auto label = engine::DigitLabel::create(Signed(value, bSigned), bWin ? kWinStrip : kLostStrip,
                                            24, 32, bWin ? '+' : '-');
    label->setName(name);
    // Anchored at its left edge, so numbers of different length start at the same x.
    label->setAnchor({0, 0.5f});
    label->setScale(0.7f);
    label->setPosition(x, y);
    box->addChild(label);
    return label.get();
}

// Rows go down by 35 for each chair: 126, 91 and 56. The column is read from x, so 335 ends the
// name in a and 580 in b, which keeps the two values of a chair apart.
void GameResultScene::addPanelValue(const int nChair, const long value, const float x) {
    engine::Node* const panel = m_pRoot->findDeep("resultPanel2");
    if (panel == nullptr) return;
    auto label = engine::BitmapLabel::create(Signed(value, true), kPanelFont);
    label->setName("panelValue" + std::to_string(nChair) + (x < 400 ? "a" : "b"));
    label->setScale(0.8f);
    label->setColor(value >= 0 ? engine::Color3{255, 255, 0} : engine::Color3{255, 0, 0});
    label->setPosition(x, 126.0f - 35.0f * static_cast<float>(nChair));
    panel->addChild(label);
}

void GameResultScene::setGameEndData(const int nOwnChair, const int nLordChair,
                                     const tagGameResult& record) {
    SoundMgr::getInstance()->doStopBackGroundMusic();
    // A chair outside 0 to 2 falls back to 0, which keeps the reads from the record's arrays in
    // range.
    const int own = nOwnChair >= 0 && nOwnChair < 3 ? nOwnChair : 0;
    const bool bWon = (record.cbResultFlag[own] & GAME_RESULT_WIN) != 0;
    const bool bLord = nOwnChair == nLordChair;
    if (auto* title = m_pRoot->findDeep<engine::Sprite>("resultTitle"))
        title->setPicture(bWon ? "res/gamePanel/game/sprGameEndTitleBg1.png"
                               : "res/gamePanel/game/sprGameEndTitleBg2.png");
    if (auto* result = m_pRoot->findDeep<engine::Sprite>("spResult"))
        result->setPicture(bWon ? "res/gamePanel/game/sprGameEndWin.png"
                                : "res/gamePanel/game/sprGameEndLost.png");
    TableSound::effect(bWon ? "GameCard/GameWin1" : "GameCard/GameLose1");
    if (auto* role = m_pRoot->findDeep<engine::Sprite>("spRole"))
        role->setPicture(std::string("res/gamePanel/game/sprGameEnd") +
                         (bLord ? "Lorder" : "Farmer") + (bWon ? "1" : "2") + ".png");
    auto* avatar = m_pRoot->findDeep<engine::Sprite>("myAvatar");
    if (bWon) {
        m_bLost = false;
        if (avatar != nullptr && !record.strAvatar[own].empty()) {
            avatar->setPicture(record.strAvatar[own]);
            // Brings the picture to a width of 150: one that is 300 wide is scaled by 0.5. The
            // size must be read after the new picture is set, and the lower bound of 1 prevents a
            // division by zero.
            avatar->setScale(150.0f / std::max(1.0f, avatar->size().width));
        }
        flash();
    } else {
        // onOpened() reads this to choose between the stamina and the score animation.
        m_bLost = true;
        playFailedAnimation(bLord);
    }
    ISoundMgr* const sound = SoundMgr::getInstance();
    sound->setCardLessFlag(false);
    sound->setAudioSwitchGameBackground(AudioSwitchGameEmotionNormal);
    if (auto* name = m_pRoot->findDeep<engine::Label>("txtName"))
        name->setText(record.szNickName[own]);
    for (int c = 0; c < 3; ++c)
        if (auto* l = m_pRoot->findDeep<engine::Label>("txtName" + std::to_string(c + 1)))
            l->setText(record.szNickName[c]);

    switch (Kind()) {
        case RoomKind::Arena: {
            addScore("scoreUpper", record.lGameScore[own], 90, 82);
            ArenaState& arena = HallDataManager::getInstance()->getArenaState();
            // Shows the total from before this hand, without a plus. The new name lets onOpened()
            // find the label and count it up.
            engine::DigitLabel* const label = addScore("scoreLower", arena.nScore, 90, 22, false);
            if (label != nullptr) label->setName("ArenaScore");
            m_nArenaGain = record.lReserved[own];
            // Has to come after the label is made: with a total of 120 and a gain of 5 the label
            // starts at 120 and the stored score becomes 125, the target of the count. The state
            // is shared with the hall, so a second call for the same hand would add the gain
            // twice.
            arena.nScore += m_nArenaGain;
            for (int c = 0; c < 3; ++c) {
                addPanelValue(c, record.lGameScore[c], 335);
                addPanelValue(c, record.lRawScore[c], 580);
            }
            break;
        }
        case RoomKind::Gold:
        case RoomKind::Other:
            addScore("scoreUpper", record.lGameScore[own], 90, 82);
            addScore("scoreLower", record.lRawScore[own], 90, 22);
            for (int c = 0; c < 3; ++c) {
                addPanelValue(c, record.lGameScore[c], 335);
                addPanelValue(c, record.lRawScore[c], 580);
            }
            break;
        case RoomKind::Offline:
            // There is a single score line in this mode, so the box is moved to y = 120 and no
            // scoreUpper label exists.
            if (engine::Node* box = m_pRoot->findDeep("bgScore"))
                box->setPosition(box->position().x, 120);
            // Sign and number from the same field: the score the player keeps.
            addScore("scoreLower", record.lGameScore[own], 90, 22);
            for (int c = 0; c < 3; ++c) addPanelValue(c, record.lGameScore[c], 335);
            break;
        case RoomKind::Training:
            // The upper line is fixed at +0. The hand's score goes to the lower line and, on the
            // detail panel, to the second column, whose heading build() set for this room kind.
            addScore("scoreUpper", 0, 90, 82);
            addScore("scoreLower", record.lGameScore[own], 90, 22);
            for (int c = 0; c < 3; ++c) addPanelValue(c, record.lGameScore[c], 580);
            break;
    }
    // lrand48() gives no negative numbers, so the remainder is a valid index.
    if (auto* tip = m_pRoot->findDeep<engine::Label>("txtTips"))
        tip->setText(m_tips[static_cast<size_t>(lrand48()) % m_tips.size()]);
    // A lottery ticket dropped to a winner of a gold room.
    if (!g_bIsOfflineMode && (g_nCurrentServerType & kServerTypeGold) != 0 &&
        (record.cbResultFlag[own] & GAME_RESULT_WINNER) != 0) {
        if (auto* egg = m_pRoot->findDeep<engine::Sprite>("bgColorEgg")) {
            egg->setPicture("res/gamePanel/game/sprGameSpinTicket.png");
            egg->setVisible(true);
        }
        // The ticket count is kept as text: 3 is read as a number and written back as 4. Text that
        // does not start with a number reads as 0 and becomes 1.
        SetHallText(g_pszUserSpinTicket,
                    std::to_string(std::atoi(g_pszUserSpinTicket) + 1).c_str());
        if (engine::Node* guide = m_pRoot->findDeep("guidePanel")) {
            guide->setVisible(true);
            // The panel also holds the exchange button; it is hidden so that only the lottery step
            // is offered here.
            if (engine::Node* ex = guide->findDeep("btnExchange")) ex->setVisible(false);
            auto hand = engine::Sprite::create("res/Guide/sprGuideClick1.png");
            hand->setName("guideHand");
            hand->setPosition(995 - 260, 400 - 100);
            hand->runAction(engine::act::animate(
                {"res/Guide/sprGuideClick1.png", "res/Guide/sprGuideClick2.png"}, 0.5f, 0));
            guide->addChild(hand);
        }
    }
}

// A count of zero or less leaves its part of the screen as it is. Vouchers take the place of the
// lower score, so call this after setGameEndData(), which would otherwise add its own scoreLower
// on top.
void GameResultScene::setSelfDropInfoCount(const int nColourEggs, const int nVouchers) {
    if (nColourEggs > 0) {
        if (engine::Node* egg = m_pRoot->findDeep("bgColorEgg")) egg->setVisible(true);
        if (auto* l = m_pRoot->findDeep<engine::Label>("txtColorEgg")) {
            l->setVisible(true);
            l->setText("+" + std::to_string(nColourEggs));
        }
    }
    if (nVouchers > 0) {
        if (engine::Node* name = m_pRoot->findDeep("txtName"))
            name->setPosition(name->position().x, 190 + 200);
        engine::Node* const box = m_pRoot->findDeep("bgScore");
        if (box == nullptr) return;
        box->setPosition(box->position().x, 120);
        auto icon = engine::Sprite::create("res/Activity/activity/menuIcon1.png");
        icon->setName("voucherIcon");
        icon->setPosition(40, 35);
        box->addChild(icon);
        // The old label must go first, as the new one takes the same name and the same place in
        // the box.
        RemoveNamed(box, "scoreLower");
        addScore("scoreLower", nVouchers, 90, 22);
    }
}

// Withdraws the free button and turns the shown score into -0. The upper label is preferred, and
// the lower one serves in offline rooms, where no upper one is made.
void GameResultScene::setStopLostSuccess(int) {
    if (auto* free = m_pRoot->findDeep<engine::Button>("btnFree")) {
        free->setVisible(false);
        free->setEnabled(false);
    }
    engine::DigitLabel* const label =
        scoreLabel(true) != nullptr ? scoreLabel(true) : scoreLabel(false);
    if (label != nullptr) {
        // The strip changes along with the text, as the label may still use the win strip, which
        // was set up for a plus.
        label->setStrip(kLostStrip, 24, 32, '-');
        label->setText("-0");
    }
}

void GameResultScene::playFailedAnimation(const bool bAsLandlord) {
    auto* avatar = m_pRoot->findDeep<engine::Sprite>("myAvatar");
    if (avatar == nullptr) return;
    const std::string folder =
        bAsLandlord ? "res/gamePanel/game/Ani-LordCry/" : "res/gamePanel/game/Ani-FarmerCry/";
    avatar->setPicture(folder + "1.png");
    // The crying pictures are shown at their own size, unlike an avatar, which is scaled to a
    // width of 150.
    avatar->setScale(1);
    avatar->runAction(engine::act::animate({folder + "1.png", folder + "2.png"}, 0.1f, 0));
}

void GameResultScene::flash() {
    if (engine::Node* light = m_pRoot->findDeep("bgTexiao"))
        light->runAction(engine::act::forever(engine::act::rotateBy(6, 360)));
}

void GameResultScene::playFreeButtonAnimation() {
    if (engine::Node* free = m_pRoot->findDeep("btnFree")) {
        free->setVisible(true);
        free->runAction(engine::act::forever(
            engine::act::sequence({engine::act::scaleTo(1, 1.2f), engine::act::scaleTo(1, 1)})));
    }
}

// Breaks the last lit icon: with a stamina of 2 that is sprBigStaminaFront2. Whether there is an
// icon or not, it ends in readyAfterStamina(), at once or after the animation, so the buttons are
// always released.
void GameResultScene::playStaminaBrokenAnimation() {
    const int stamina = HallDataManager::getInstance()->getArenaState().nStamina;
    // The layout's icons are numbered 1 to 3, so a stamina outside that range has no icon to
    // break.
    auto* icon =
        stamina >= 1 && stamina <= 3
            ? m_pRoot->findDeep<engine::Sprite>("sprBigStaminaFront" + std::to_string(stamina))
            : nullptr;
    if (icon == nullptr) {
        // Nothing to break: the buttons are not left disabled.
        readyAfterStamina();
        return;
    }
    std::vector<std::string> frames;
    for (int i = 1; i <= 10; ++i)
        frames.push_back("res/Arena/Ani-Broken/" + std::to_string(i) + ".png");
    // Ten frames of 0.1 s take one second; only then does the icon vanish and do the buttons come
    // alive. The action runs on the icon itself, so the captured pointer is good when the call is
    // made.
    icon->runAction(engine::act::sequence(
        {engine::act::animate(frames, 0.1f, 1), engine::act::call([this, icon] {
             icon->setVisible(false);
             readyAfterStamina();
         })}));
}

void GameResultScene::readyAfterStamina() {
    m_bReady = true;
    setButtonsEnabled(true);
    // An offer that came while the stamina broke opens now, unless the match is over.
    if (m_pTable != nullptr && m_pTable->staminaOffer().lPrice > 0 && !m_pTable->isMatchFinished())
        m_pTable->doShowAddStaminaScene();
}

// Runs when the slide has ended and decides when the buttons wake: at once outside arena rooms,
// after the breaking icon for a loss, after the count for a gain. Each way out has to set
// m_bReady, or the player stays stuck on this screen.
void GameResultScene::onOpened() {
    if (Kind() != RoomKind::Arena) {
        m_bReady = true;
        setButtonsEnabled(true);
        return;
    }
    // Does not return afterwards: the stamina or score part still runs, so the buttons become
    // ready in this case too.
    if (m_pTable != nullptr && m_pTable->isMatchFinished() && m_pTable->isResultPending())
        m_pTable->doShowArenaOverScene();
    if (m_bLost) {
        // The icon is chosen from the stamina as it stands now, so the animation starts before the
        // table is told to reduce it.
        playStaminaBrokenAnimation();
        if (m_pTable != nullptr) m_pTable->reduceGameTableStamina();
        return;
    }
    auto* label = m_pRoot->findDeep<engine::DigitLabel>("ArenaScore");
    const int target = HallDataManager::getInstance()->getArenaState().nScore;
    // Without a gain there is nothing to count. The timer below adds 1 before it compares, so a
    // total of 120 would end as 121.
    if (m_nArenaGain <= 0 || label == nullptr) {
        m_bReady = true;
        setButtonsEnabled(true);
        return;
    }
    // The label's own text serves as the counter and grows by one every 0.1 s, so a gain of 5
    // takes half a second.
    label->schedule("countUp", 0.1f, [this, label, target](float) {
        const int now = std::atoi(label->text().c_str()) + 1;
        label->setText(std::to_string(now));
        if (now < target) return;
        // Stopped before the bounce, so that the next tick neither counts past the target nor
        // starts the bounce again. The bounce ends at 0.7, the scale addScore() gave the label.
        label->unschedule("countUp");
        label->runAction(
            engine::act::sequence({engine::act::scaleTo(0.3f, 0.7f * 2),
                                   engine::act::scaleTo(0.2f, 0.7f), engine::act::call([this] {
                                       m_bReady = true;
                                       setButtonsEnabled(true);
                                   })}));
    });
}

void GameResultScene::doShowGameResultLayerAction() {
    // Starts 1280 to the side, the same place the hiding slide goes to. onOpened() is called only
    // after the 0.5 s slide, so the buttons stay dead while the screen moves.
    setPosition(1280, 0);
    runAction(engine::act::sequence({engine::act::easeExpOut(engine::act::moveTo(0.5f, {0, 0})),
                                     engine::act::call([this] { onOpened(); })}));
}

// Leaves the layer in the tree, just moved aside; taking it out is up to its owner.
void GameResultScene::doHideGameResultLayerAction() {
    runAction(engine::act::sequence({engine::act::easeExpOut(engine::act::moveTo(0.5f, {1280, 0})),
                                     engine::act::call([this] { stopAllActions(); })}));
}
