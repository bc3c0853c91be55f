// The table layer's screen: building it from its layout, the seats, clocks,
// tips, counts and multiple labels, and the resets between hands.

#include "Game/Table/GameTableLayer.h"

#include <algorithm>
#include <cstdio>

#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/DigitLabel.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/MenuItem.h"
#include "Engine/Sprite.h"
#include "Game/Cards/BackCardLayer.h"
#include "Game/Cards/HandCardLayer.h"
#include "Game/Cards/OutCardLayer.h"
#include "Game/Panels/GameMissionLayer.h"
#include "Game/Panels/GameRecordLayer.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/GameBuyVipLayer.h"
#include "Game/Table/GameResultScene.h"
#include "Game/Table/ITableSceneLink.h"
#include "Game/Table/TableInfo.h"
#include "Game/Table/TablePictures.h"
#include "Global/AlertLayer.h"
#include "Global/AppGlobals.h"
#include "Global/JUtility.h"
#include "Global/SoundMgr.h"
#include "Hall/HallGlobals.h"

// Loops because several children may share a name; it ends when childByName finds none, so a
// parent without such a child is left as it is.
void RemoveNamed(engine::Node* const pParent, const char* const pszName) {
    while (engine::Node* const child = pParent->childByName(pszName)) pParent->removeChild(child);
}

GameTableLayer::GameTableLayer() = default;
GameTableLayer::~GameTableLayer() = default;

// The scene pointer is set before build(), which passes it on to the mission panel. A failed build
// gives the caller null instead of a half-made layer.
std::shared_ptr<GameTableLayer> GameTableLayer::create(ITableSceneLink* const pScene) {
    auto layer = std::make_shared<GameTableLayer>();
    layer->m_pScene = pScene;
    if (!layer->build()) return nullptr;
    return layer;
}

// The timers capture this layer, so they are cancelled before the base class takes it off the
// screen. The seat clocks tick on their own labels and are not covered by this call.
void GameTableLayer::onExit() {
    SoundMgr::getInstance()->doStopSound();
    unscheduleAll();
    engine::Layer::onExit();
}

// Gives null both before the layout is loaded and for a name the layout lacks, which is why
// callers test or dynamic_cast the result before using it.
engine::Node* GameTableLayer::node(const std::string& name) const {
    return m_pRoot != nullptr ? m_pRoot->findDeep(name) : nullptr;
}

// Loads the layout, hangs the card layers and optional panels on it, then runs the resets. A
// layout error is only logged: the node lookups then find nothing and skip their work, while the
// card layers are still created.
bool GameTableLayer::build() {
    setName("GameTableLayer");
    LoadCardSheet();
    engine::CallbackRegistry callbacks;
    callbacks.onClick("onMenuGameTopIcon", [this](engine::Node& n) { onMenuGameTopIcon(n.tag()); })
        .onClick("onMenuGameStopTrust", [this](engine::Node&) { onMenuGameStopTrust(); })
        .onClick("onMenuGameQuitGame", [this](engine::Node& n) { onMenuGameQuitGame(n.tag()); })
        .onClick("onMenuGameRedouble", [this](engine::Node&) { onMenuGameRedouble(); })
        .onClick("onMenuGameUseRedouble",
                 [this](engine::Node& n) { onMenuGameUseRedouble(n.tag()); })
        .onClick("onMenuLordBrightCard", [this](engine::Node&) { onMenuLordBrightCard(); })
        .onClick("onMenuLordHandCard", [this](engine::Node&) { onMenuLordBrightCard(); })
        .onClick("onMenuGameGetGold", [this](engine::Node&) { onMenuGameGetGold(); })
        .onClick("onMenuBuyVip", [this](engine::Node&) { onMenuBuyVip(); })
        .onClick("onMenuGameResult", [this](engine::Node& n) { doGameResultEvent(n.tag()); })
        .onClick("onMenuGameUserInfo", [this](engine::Node& n) { onMenuGameUserInfo1(n.tag()); })
        .onClick("onMenuGameUserInfoClose",
                 [this](engine::Node&) { doGameUserInfoEvent(false, 0); })
        .onEvent("onTableMute", [](engine::Node&, engine::WidgetEvent e) {
            SoundMgr::getInstance()->SetMuteMode(e == engine::WidgetEvent::CheckSelected);
        });
    std::string error;
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout, callbacks, &error);
    if (!error.empty()) base::Log::Warn("table layout: %s", error.c_str());
    // The members set in build() are raw pointers. The locals that hold the nodes end with this
    // function, so it is the addChild calls that keep them alive.
    m_pRoot = root.get();
    addChild(root);

    auto back = BackCardLayer::create();
    back->setPosition(555, 725);
    m_pBack = back.get();
    m_pRoot->addChild(back, 5);
    auto hand = HandCardLayer::create(this);
    hand->setPosition(0, 0);
    m_pHand = hand.get();
    m_pRoot->addChild(hand, 10);
    // Indexed by view, as all seat arrays here are: 0 is the left player, 1 the own seat at the
    // bottom, 2 the right player.
    const engine::Vec2 outAt[3] = {{190, 575}, {640, 380}, {1090, 575}};
    for (int v = 0; v < 3; ++v) {
        auto out = OutCardLayer::create(v);
        out->setPosition(outAt[v]);
        m_pOut[static_cast<size_t>(v)] = out.get();
        m_pRoot->addChild(out, 6);
    }
    // Decision buttons and heads are tried before the hand (front of everything).
    auto catcher = engine::Node::create();
    // An empty node covering the whole 1280 by 800 table. Its z of 1000 puts it above the cards at
    // 5 to 10, the tips at 20 and the multiple animation at 60.
    catcher->setName("TableTouchCatcher");
    catcher->setSize({1280, 800});
    m_pTouchCatcher = catcher.get();
    m_pRoot->addChild(catcher, 1000);
    for (int tag = 0; tag <= 9; ++tag)
        if (engine::Node* const b = decisionButton(tag)) setSpriteMenuStatus(b, 0);
    // The card counter in gold and arena rooms.
    if ((g_nCurrentServerType & (kServerTypeGold | kServerTypeArena)) != 0) {
        // In other room kinds neither panel is created, so recordLayer() and missionLayer() return
        // null there and what is meant for them is dropped.
        addChild(GameRecordLayer::create(this), 100, GameRecordLayer::kTag);
        addChild(
            GameMissionLayer::create(this, m_pScene, (g_nCurrentServerType & kServerTypeGold) != 0),
            100, GameMissionLayer::kTag);
    }
    bindTouches();
    schedule("arenaTime", 1, [this](float) { tickArenaTime(); });
    // The resets come after the children are made, because resetInterface() uses m_pHand, m_pOut
    // and m_pBack without a null test. The full data reset also clears the seat pictures.
    resetAllData(true);
    resetInterface();
    doSetRoomFeature();
    return true;
}

// ---- seats ----

int GameTableLayer::viewOf(const int nChair) const {
    // This test must come first. With no own seat all three chair members hold 0xFFFF, so an
    // unknown chair would otherwise match the left seat and return 0 instead of -1.
    if (nChair == 0xFFFF || m_nOwnChair == 0xFFFF) return -1;
    if (nChair == m_nLeftChair) return 0;
    if (nChair == m_nOwnChair) return 1;
    if (nChair == m_nRightChair) return 2;
    return -1;
}

// The reverse of viewOf(): a view outside 0 to 2 gives 0xFFFF, the value used throughout for no
// chair.
int GameTableLayer::chairOf(const int nView) const {
    switch (nView) {
        case 0:
            return m_nLeftChair;
        case 1:
            return m_nOwnChair;
        case 2:
            return m_nRightChair;
        default:
            return 0xFFFF;
    }
}

// A chair that is not at a known seat falls back to gender 1, so callers always get a usable
// value.
uint8_t GameTableLayer::genderOfChair(const int nChair) const {
    const int v = viewOf(nChair);
    return v < 0 ? 1 : m_cbGender[v];
}

// Fixes the mapping between server chairs and screen views that viewOf() and chairOf() read. The
// user ID is stored even when the chair is out of range, since updateUserStatus() recognises the
// own player by ID.
void GameTableLayer::setTableUserChairID(const int nTableID, const int32_t nOwnUserID,
                                         const int nOwnChair) {
    m_nTableID = nTableID;
    m_nUserID[1] = nOwnUserID;
    if (nOwnChair < 0 || nOwnChair >= LAND_PLAYER_COUNT) {
        m_nOwnChair = m_nRightChair = m_nLeftChair = 0xFFFF;
        return;
    }
    m_nOwnChair = nOwnChair;
    // Chairs run to the right and wrap around. With three players and own chair 2, the right one
    // is (2 + 1) % 3 = 0 and the left one (2 + 2) % 3 = 1.
    m_nRightChair = (nOwnChair + 1) % LAND_PLAYER_COUNT;
    m_nLeftChair = (nOwnChair + 2) % LAND_PLAYER_COUNT;
}

// Shows a player at a view, or empties the seat when pInfo is null. It is called again for a
// player already seated, so every step must bear repeating: old badges are removed and the name
// timer is restarted.
void GameTableLayer::fillSeat(const int nView, const tagRoomUserInfo* const pInfo) {
    if (nView < 0 || nView > 2) return;
    const std::string n = std::to_string(nView);
    engine::Node* const panel = node("GameUserPanel" + n);
    if (pInfo == nullptr) {
        if (engine::Node* car = node("sprVipCar" + n)) car->setVisible(false);
        if (engine::Node* vip = node("menuGameBuyVip" + n)) vip->setVisible(false);
        // The own ID survives an emptied seat because it comes from setTableUserChairID(). For the
        // other two, 0 marks the seat as free, and the update methods skip it.
        if (nView != 1) m_nUserID[nView] = 0;
        // The picture must be forgotten here, as a new one is chosen only while this string is
        // empty. Otherwise the next player would appear with the face of the last.
        m_strAvatar[nView].clear();
        if (panel != nullptr) panel->setVisible(false);
        unschedule("vipName" + n);
        return;
    }
    m_nUserID[nView] = pInfo->nUserID;
    m_cbGender[nView] = pInfo->cbGender;
    if (panel != nullptr) panel->setVisible(true);
    // The VIP's parked car and the button beside it.
    const bool bVip = pInfo->dwVipLevel > 0;
    engine::Node* const car = node("sprVipCar" + n);
    // A running car animation controls the visibility of the car and the button. A seat refresh in
    // the middle of it must leave the car alone and keep the button hidden until the animation's
    // last step shows it.
    const bool bArriving = car != nullptr && car->actionByTag(kCarActionTag) != nullptr;
    if (car != nullptr && !bArriving) car->setVisible(bVip);
    if (engine::Node* vip = node("menuGameBuyVip" + n)) vip->setVisible(bVip && !bArriving);
    // Equipment: a title badge above the head, a head frame around it.
    if (engine::Node* head = node("sprGameHeadBg" + n)) {
        // Removed before the equipment is read, so a refresh does not stack a second badge or
        // frame, and one the player no longer wears disappears.
        RemoveNamed(head, "titleBadge");
        RemoveNamed(head, "headFrame");
        for (const tagUserEquipInfo& e : pInfo->equips) {
            if (e.dwEquipKind == 8) {
                if (auto badge = JUtility::getTitleSprite(static_cast<int>(e.dwEquipValue), 0)) {
                    badge->setName("titleBadge");
                    badge->setPosition(head->size().width / 2, head->size().height + 18);
                    head->addChild(badge);
                }
            } else if (e.dwEquipKind == 9 && e.dwEquipValue >= 1 && e.dwEquipValue <= 5) {
                // Values 1 to 5 pick the picture directly, so value 3 loads
                // res/headPic/frame3.png. Values outside that range add no frame.
                auto frame = engine::Sprite::create("res/headPic/frame" +
                                                    std::to_string(e.dwEquipValue) + ".png");
                frame->setName("headFrame");
                frame->setPosition(head->size().width / 2, head->size().height / 2);
                head->addChild(frame, 5);
            }
        }
    }
    // Only an empty entry is filled, so a picture set earlier by updateUserAvatar() is not lost on
    // the next seat refresh. The player's own key goes before the stock face.
    if (m_strAvatar[nView].empty())
        m_strAvatar[nView] = !pInfo->strAvatarKey.empty()
                                 ? pInfo->strAvatarKey
                                 : TablePictures::avatar(pInfo->wFaceID, pInfo->cbGender);
    if (auto* head = dynamic_cast<engine::Sprite*>(node("sprGameHead" + n))) {
        head->setPicture(m_strAvatar[nView]);
        // Scales the head to a width of 110: a picture 220 wide gets 0.5. The floor of 1 avoids
        // dividing by zero when the picture has no width.
        const float w = std::max(1.0f, head->size().width);
        head->setScale(110.0f / w);
        head->setVisible(true);
    }
    if (auto* name = dynamic_cast<engine::Label*>(node("ttfGameNickName" + n))) {
        name->setText(pInfo->szName);
        // Clears any colour the VIP stepping left behind, since a player without VIP gets no timer
        // that would change it again.
        name->setColor(engine::colors::kWhite);
    }
    char wealth[32];
    std::snprintf(wealth, sizeof wealth, "%lld", static_cast<long long>(pInfo->lScore));
    if (auto* label = dynamic_cast<engine::Label*>(node("ttfGameWealth" + n)))
        label->setText(wealth);
    // Stopped for everyone first, so a seat passing from a VIP to an ordinary player does not go
    // on changing colour.
    unschedule("vipName" + n);
    if (pInfo->dwVipLevel > 0) {
        // The nickname steps through white, red, green and yellow.
        schedule("vipName" + n, 0.5f, [this, n](float) {
            static const engine::Color3 steps[] = {
                engine::colors::kWhite, {255, 60, 60}, {60, 220, 60}, {255, 230, 60}};
            if (auto* name = node("ttfGameNickName" + n)) {
                // The label's tag holds the current step. A negative tag starts at 0, then it runs
                // 1, 2, 3 and (3 + 1) % 4 = 0 again, two seconds for a full round.
                const int k = name->tag() < 0 ? 0 : (name->tag() + 1) % 4;
                name->setTag(k);
                name->setColor(steps[k]);
            }
        });
    }
}

// A status below 2 empties the seat of that player if he is at the left or right. Any other status
// fills the seat, provided the record names this table.
void GameTableLayer::updateUserStatus(const tagRoomUserInfo& info, const bool /*bFlag*/) {
    if (info.cbUserStatus < 2) {
        // The own seat, view 1, is left out: the own player's leaving does not blank his panel
        // here.
        for (const int v : {0, 2}) {
            if (m_nUserID[v] != info.nUserID) continue;
            // Must run before the animation, because emptying the seat hides the car, which is
            // then made visible again for the drive.
            fillSeat(v, nullptr);
            // A VIP drives off.
            if (info.dwVipLevel == 1) {
                auto* car = dynamic_cast<engine::Sprite*>(node("sprVipCar" + std::to_string(v)));
                if (car == nullptr) continue;
                std::vector<std::string> frames;
                for (int i = 1; i <= 16; ++i)
                    frames.push_back("res/carAni/outAni/" + std::to_string(i) + ".png");
                car->stopActionByTag(kCarActionTag);
                car->setVisible(true);
                // Sixteen frames at 0.15 seconds take 2.4 seconds. The car is then hidden and
                // given the last picture of the arrival, so that it looks parked when it is next
                // shown without an animation.
                car->runAction(
                    engine::act::sequence(
                        {engine::act::animate(frames, 0.15f), engine::act::hide(),
                         engine::act::call([car] { car->setPicture("res/carAni/inAni/25.png"); })}),
                    kCarActionTag);
            }
        }
        return;
    }
    if (static_cast<int>(info.wTableID) != m_nTableID) return;
    // The own player is matched by user ID, the others by chair. His test comes first, so his
    // record fills the bottom seat whatever chair it carries.
    if (info.nUserID == m_nUserID[1])
        fillSeat(1, &info);
    else if (info.wChairID == m_nRightChair)
        fillSeat(2, &info);
    else if (info.wChairID == m_nLeftChair)
        fillSeat(0, &info);
}

void GameTableLayer::updateUserScore(const CMD_GR_UserScore& score) {
    for (int v = 0; v < 3; ++v) {
        // An empty seat has ID 0, and without this test a score for user 0 would be written into
        // it.
        if (m_nUserID[v] == 0 || m_nUserID[v] != static_cast<int32_t>(score.dwUserID)) continue;
        char wealth[32];
        std::snprintf(wealth, sizeof wealth, "%lld",
                      static_cast<long long>(score.UserScore.lScore));
        if (auto* label = dynamic_cast<engine::Label*>(node("ttfGameWealth" + std::to_string(v))))
            label->setText(wealth);
    }
}

// Stores the picture as well as showing it, so that fillSeat() finds the entry filled and keeps
// it.
void GameTableLayer::updateUserAvatar(const int32_t nUserID, const std::string& strPicture) {
    for (int v = 0; v < 3; ++v) {
        if (m_nUserID[v] != nUserID || nUserID == 0) continue;
        m_strAvatar[v] = strPicture;
        if (auto* head = dynamic_cast<engine::Sprite*>(node("sprGameHead" + std::to_string(v))))
            head->setPicture(strPicture);
    }
}

void GameTableLayer::onSubUpdateUserInfo(const CMD_GR_UpdateUserInfo& info) {
    for (int v = 0; v < 3; ++v) {
        if (m_nUserID[v] == 0 || m_nUserID[v] != static_cast<int32_t>(info.dwUserID)) continue;
        if (info.wKind == 6) {
            // For kind 6 the low 16 bits of the value are the face number, and the stored gender
            // of that seat completes the choice of picture.
            updateUserAvatar(m_nUserID[v],
                             TablePictures::avatar(info.dwValue & 0xFFFF, m_cbGender[v]));
        } else if (info.wKind == 12 && m_pScene != nullptr) {
            // Kind 12 brings no picture along; it makes the scene ask for the player's avatar.
            m_pScene->sendGetUserAvatar(info.dwUserID);
        }
    }
}

void GameTableLayer::onSubUpdateDropInfo(const CMD_GR_DropInfo& info) {
    for (int i = 0; i < info.cbCount; ++i) {
        // Capped while still unsigned, so the conversion to int cannot turn a huge count negative:
        // 4000000000 becomes 1000000.
        const int count = static_cast<int>(std::min<uint32_t>(info.Items[i].dwCount, 1000000));
        if (info.Items[i].dwItemID == DROP_ITEM_COLOUR_EGG) m_nColourEggs = count;
        if (info.Items[i].dwItemID == DROP_ITEM_VOUCHER) m_nVouchers = count;
    }
    // The counts are kept in the members in any case, and passed on at once only if the result
    // screen is already open.
    if (auto* result = dynamic_cast<GameResultScene*>(childByTag(kTagResultLayer)))
        result->setSelfDropInfoCount(m_nColourEggs, m_nVouchers);
}

// Plays the arrival of a VIP's car at his seat. It needs the seat to be filled already, since the
// seat is found by the user ID that fillSeat() stored.
void GameTableLayer::onSubUserFirstSitTable(const uint32_t dwUserID) {
    if (g_bIsOfflineMode || m_pScene == nullptr) return;
    const tagRoomUserInfo* const user = m_pScene->findUser(dwUserID);
    if (user == nullptr || user->dwVipLevel == 0) return;
    for (int v = 0; v < 3; ++v) {
        if (m_nUserID[v] != static_cast<int32_t>(dwUserID) || dwUserID == 0) continue;
        auto* car = dynamic_cast<engine::Sprite*>(node("sprVipCar" + std::to_string(v)));
        engine::Node* const vip = node("menuGameBuyVip" + std::to_string(v));
        if (car == nullptr) return;
        TableSound::effect("System/prop/CarCome");
        // The button stays hidden for the 25 frames of 0.15 seconds, 3.75 seconds in all, and the
        // last step of the sequence shows it.
        if (vip != nullptr) vip->setVisible(false);
        std::vector<std::string> frames;
        for (int i = 1; i <= 25; ++i)
            frames.push_back("res/carAni/inAni/" + std::to_string(i) + ".png");
        // Arrival and departure share one action tag, so a drive still running is stopped before
        // the next begins. The same tag tells fillSeat() that the car is moving.
        car->stopActionByTag(kCarActionTag);
        car->setVisible(true);
        car->runAction(
            engine::act::sequence({engine::act::animate(frames, 0.15f), engine::act::call([vip] {
                                       if (vip != nullptr) vip->setVisible(true);
                                   })}),
            kCarActionTag);
    }
}

void GameTableLayer::onMenuBuyVip() {
    TableSound::effect("System/ButtonClick");
    // The dialog goes on the parent where there is one, so it is not tied to the table's own
    // children. The tag test below keeps a second click from opening another.
    engine::Node* const host = parent() != nullptr ? parent() : this;
    if (host->childByTag(GameBuyVipLayer::kTag) != nullptr) return;
    host->addChild(GameBuyVipLayer::create(m_pScene), GameBuyVipLayer::kZOrder,
                   GameBuyVipLayer::kTag);
}

// ---- clocks, tips, counts, labels ----

void GameTableLayer::hideClocks() {
    for (int v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v);
        if (engine::Node* clock = node("sprGameUserClock" + n)) clock->setVisible(false);
        if (engine::Node* label = node("ttfGameClockNum" + n)) label->unscheduleAll();
    }
}

// At most one seat shows a clock, so the others are hidden first. A view outside 0 to 2 therefore
// just clears them all.
void GameTableLayer::showClock(const int nView, const int nSeconds) {
    hideClocks();
    if (nView < 0 || nView > 2) return;
    const std::string n = std::to_string(nView);
    engine::Node* const clock = node("sprGameUserClock" + n);
    auto* const label = dynamic_cast<engine::Label*>(node("ttfGameClockNum" + n));
    if (clock == nullptr || label == nullptr) return;
    clock->setVisible(true);
    label->setText(std::to_string(std::max(0, nSeconds)));
    // The label's text is itself the counter, read back each second and held at 0. This is display
    // only: nothing happens at zero, and the timeouts run through startTimer().
    label->schedule("tick", 1.0f, [label](float) {
        const int now = std::atoi(label->text().c_str());
        label->setText(std::to_string(now > 0 ? now - 1 : 0));
    });
}

// Puts one tip picture at a seat, replacing the one there. With bAutoHide it goes after two
// seconds, otherwise it stays until the next call or resetInterface().
void GameTableLayer::doSetGameUserTips(const bool bShow, const int nTipID, const int nChair,
                                       const bool bAutoHide) {
    const int v = viewOf(nChair);
    if (v < 0) return;
    // The old tip goes before the arguments are tested, so bShow false or an ID outside 1100 to
    // 1106 serves to clear the seat. Each view has its own tag, so the other seats keep their
    // tips.
    m_pRoot->removeChildByTag(kTagSeatTip + v);
    if (!bShow || nTipID < 1100 || nTipID > 1106) return;
    auto tip = engine::Sprite::create(TablePictures::seatTip(nTipID));
    tip->setName("seatTip" + std::to_string(v));
    static const engine::Vec2 at[3] = {{200, 615}, {200, 420}, {1080, 615}};
    // The right seat's tip is anchored at its right edge, so a wider picture grows towards the
    // table's middle and not off the screen.
    tip->setAnchor({v == 2 ? 1.0f : 0.0f, 0.5f});
    tip->setPosition(at[v]);
    m_pRoot->addChild(tip, 20, kTagSeatTip + v);
    if (bAutoHide)
        tip->runAction(engine::act::sequence({engine::act::delay(2), engine::act::removeSelf()}));
}

void GameTableLayer::doSetGameTableTip(const bool bShow, const int nTipID, const int nChair,
                                       const bool bAutoHide) {
    // There is one table tip at a time, removed before the range test, so a call with bShow false
    // is the way to hide it.
    m_pRoot->removeChildByTag(kTagTableTip);
    if (!bShow || nTipID < 1200 || nTipID > 1205) return;
    const std::string picture =
        TablePictures::tableTip(nTipID, nChair == m_nLeftChair, nChair == m_nOwnChair);
    auto tip = engine::Sprite::create(picture);
    tip->setName("tableTip");
    tip->setPosition(640, 610);
    m_pRoot->addChild(tip, 20, kTagTableTip);
    if (bAutoHide)
        tip->runAction(engine::act::sequence({engine::act::delay(2), engine::act::removeSelf()}));
}

// The range test makes 0xFFFF a valid question, so an own player without a seat simply has 0
// cards.
uint8_t GameTableLayer::getHandCount(const int nChair) const {
    return nChair >= 0 && nChair < LAND_PLAYER_COUNT ? m_cbHandCounts[nChair] : 0;
}

uint8_t GameTableLayer::getOwnHandCount() const {
    return getHandCount(m_nOwnChair);
}

void GameTableLayer::doSetUserSurplusCard(const int nChair) {
    const int v = viewOf(nChair);
    if (v < 0) return;
    // No range test is needed here: the chairs given by setTableUserChairID() are 0 to 2 or
    // 0xFFFF, and viewOf() has already turned the latter away.
    const int count = m_cbHandCounts[nChair];
    const std::string n = std::to_string(v);
    if (engine::Node* icon = node("sprSurplusCard" + n)) icon->setVisible(count > 0);
    auto* normal = dynamic_cast<engine::DigitLabel*>(node("numSurplusNormal" + n));
    auto* warn = dynamic_cast<engine::DigitLabel*>(node("numSurplusWarn" + n));
    if (normal != nullptr) {
        // Exactly one of the two numbers shows while cards remain: 4 or more use the normal one, 1
        // to 3 the warning one. At 0 both are hidden along with the icon.
        normal->setVisible(count >= 4);
        normal->setText(std::to_string(count));
    }
    if (warn != nullptr) {
        warn->setVisible(count >= 1 && count <= 3);
        warn->setText(std::to_string(count));
    }
    ISoundMgr* const sound = SoundMgr::getInstance();
    // The first count below 6 during play starts the tense music, whichever seat it belongs to.
    // The flag in the sound manager keeps later counts from starting it again, and the normal
    // music returns after 14 seconds.
    if (m_cbPhase == PHASE_PLAYED && count < 6 && !sound->getCardLessFlag()) {
        sound->setCardLessFlag(true);
        sound->doPlayBackgroundMusic(AudioSwitchGameEmotionTense);
        scheduleOnce("musicBack", 14, [](float) {
            SoundMgr::getInstance()->doPlayBackgroundMusic(AudioSwitchGameEmotionNormal);
        });
    }
}

void GameTableLayer::setMultipleLabel(const uint32_t dwMultiple) {
    m_dwMultiple = dwMultiple;
    if (auto* label = dynamic_cast<engine::DigitLabel*>(node("numGameMulti")))
        label->setText(std::to_string(dwMultiple));
}

void GameTableLayer::setBaseLabel(const int32_t lCell) {
    if (auto* label = dynamic_cast<engine::DigitLabel*>(node("numGameBase")))
        label->setText(std::to_string(lCell));
}

// Grows the new total in the middle, flies it to the corner and only then writes it into the
// multiple label, 0.25 + 0.3 + 0.4 = 0.95 seconds after the start. A step of 0 shows no picture
// but still delivers the total.
void GameTableLayer::doPalyTotalMultiAnimation(const uint32_t dwTotal, const int nStep) {
    RemoveNamed(m_pRoot, "totalMultiAnimation");
    auto holder = engine::Node::create();
    holder->setName("totalMultiAnimation");
    // The tag carries the total to the end of the sequence. The mask keeps it from becoming a
    // negative int.
    holder->setTag(static_cast<int>(dwTotal & 0x7FFFFFFF));
    holder->setPosition(640, 400);
    holder->setScale(0.5f);
    if (nStep != 0) {
        auto step = engine::DigitLabel::create("/" + std::to_string(nStep),
                                               "Game/totalMultiFont.png", 46, 54, '/');
        step->setAnchor({0.5f, 0.5f});
        holder->addChild(step);
        auto icon = engine::Sprite::create("Game/totalMultiIcon.png");
        icon->setPosition(-step->size().width / 2 - 40, 0);
        holder->addChild(icon);
    }
    engine::Node* const raw = holder.get();
    holder->runAction(engine::act::sequence(
        {engine::act::scaleTo(0.25f, 1), engine::act::delay(0.3f),
         engine::act::spawn(
             {engine::act::moveTo(0.4f, {855, 660}), engine::act::scaleTo(0.4f, 0.3f)}),
         engine::act::call([this, raw] { setMultipleLabel(static_cast<uint32_t>(raw->tag())); }),
         engine::act::removeSelf()}));
    m_pRoot->addChild(holder, 60);
}

// Builds up a product in the label's tag: starting from 1, calls with 2 and then 3 show 2 and then
// 6. Unset tags and factors below 1 count as 1, and resetInterface() sets the tag back for the
// next hand.
void GameTableLayer::doShowBackMultiAnimation(const int nMultiple) {
    auto* label = dynamic_cast<engine::DigitLabel*>(node("numBackMulti"));
    if (label == nullptr) return;
    const int tag = std::max(1, label->tag()) * std::max(1, nMultiple);
    label->setTag(tag);
    label->setText("/" + std::to_string(tag));
    label->setVisible(true);
    label->setScale(0.1f);
    label->runAction(engine::act::scaleTo(0.3f, 0.5f));
}

// ---- panels and timers ----

void GameTableLayer::showPanel(const char* const pszPanel, const bool bShow) {
    if (engine::Node* panel = node(pszPanel)) panel->setVisible(bShow);
}

// A panel the layout lacks counts as hidden.
bool GameTableLayer::isPanelVisible(const char* const pszPanel) const {
    const engine::Node* const panel = node(pszPanel);
    return panel != nullptr && panel->isVisible();
}

void GameTableLayer::startTimer(const char* const pszKey, const int nSeconds,
                                void (GameTableLayer::*pfn)()) {
    // While the client plays for the user, each decision falls after one second whatever time was
    // asked for. The mode is read here only, so a later change does not shorten a timer already
    // running.
    const float seconds = m_cbTrusteeMode == TRUST_CLIENT ? 1.0f : static_cast<float>(nSeconds);
    scheduleOnce(pszKey, seconds, [this, pfn](float) { (this->*pfn)(); });
}

void GameTableLayer::stopTimer(const char* const pszKey) {
    unschedule(pszKey);
}

// Stops every decision timer at once, so that a late timeout cannot act after the decision has
// been made. A timer started under another key is not touched.
void GameTableLayer::stopDecisionTimers() {
    for (const char* key : {"callTimer", "robTimer", "brightTimer", "playTimer"}) stopTimer(key);
}

void GameTableLayer::showAlert(const std::string& text, const engine::Vec2 at,
                               const float seconds) {
    AlertLayer* const alert = AlertLayer::show(this, text, ALERT_SHORT_TIP, at);
    if (alert == nullptr) return;
    alert->runAction(
        engine::act::sequence({engine::act::delay(seconds), engine::act::removeSelf()}));
}

void GameTableLayer::onSubGameMessage(const std::string& text) {
    showAlert(text, {640, 550}, 3);
}

// ---- resets ----

void GameTableLayer::resetAllData(const bool bFull) {
    m_wCurrentUser = 0xFFFF;
    m_cbPhase = PHASE_IDLE;
    m_cbTrusteeMode = TRUST_NONE;
    m_nTimesCard = 0;
    m_nDealCounter = 0;
    m_cbWildCard = 0;
    // The rules object keeps its own wild card, so it has to be cleared together with m_cbWildCard
    // or the two would disagree.
    m_Logic.SetLaiZi(0);
    m_nLordChair = 0xFFFF;
    m_nLastOutUser = 0xFFFF;
    m_cbTurnType = m_cbTurnCount = 0;
    std::fill(std::begin(m_cbTurnCards), std::end(m_cbTurnCards), 0);
    std::fill(std::begin(m_cbPlayedCounts), std::end(m_cbPlayedCounts), 0);
    std::fill(std::begin(m_cbBottomCards), std::end(m_cbBottomCards), 0);
    std::fill(std::begin(m_cbHandCounts), std::end(m_cbHandCounts), 0);
    std::fill(std::begin(m_cbShownCounts), std::end(m_cbShownCounts), 0);
    std::fill(std::begin(m_cbOwnHand), std::end(m_cbOwnHand), 0);
    m_cbLordShownCount = 0;
    std::fill(std::begin(m_cbLordShownCards), std::end(m_cbLordShownCards), 0);
    m_nRevealIndex = 0;
    m_LastHint = tagOutCardResult{};
    m_EndRecord = tagGameResult{};
    m_nColourEggs = m_nVouchers = 0;
    m_nMatchScore = 0;
    m_bResultPending = false;
    m_bMatchFinished = false;
    m_StaminaOffer = ArenaAddStaminaData{};
    // The seat pictures belong to the players and not to the hand, so they go only on a full
    // reset; fillSeat() then chooses them anew.
    if (bFull)
        for (std::string& a : m_strAvatar) a.clear();
}

// Puts the screen back to how it looks before a hand. It can be called repeatedly, since hiding
// and removing do nothing for nodes that are not there, but only once build() has made the card
// layers.
void GameTableLayer::resetInterface() {
    for (const char* name : {"sprDealingBackCard", "menuLordBrightCard", "menuGameStopTrust",
                             "sprNoLargerCard", "CallLordPanel", "RobLordPanel", "BrightCardPanel",
                             "OperateCardPanel", "LordHandCardPanel", "GameRedoublePanel",
                             "QuitGamePanel", "numBackMulti", "ttfMatchScore"})
        showPanel(name, false);
    for (int i = 0; i < 4; ++i)
        if (auto* icon =
                dynamic_cast<engine::MenuItem*>(node("menuGameTopIcon" + std::to_string(i))))
            icon->setEnabled(true);
    // Back to 1 and not 0, because doShowBackMultiAnimation() multiplies into this tag.
    if (auto* back = node("numBackMulti")) back->setTag(1);
    doGameUserInfoEvent(false, 0);
    m_pHand->resetInterface();
    for (OutCardLayer* out : m_pOut) out->resetInterface();
    m_pBack->resetInterface();
    hideClocks();
    for (int v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v);
        m_pRoot->removeChildByTag(kTagSeatTip + v);
        for (const std::string& name :
             {"sprSurplusCard" + n, "numSurplusNormal" + n, "numSurplusWarn" + n,
              "sprDealingCard" + n, "sprGameIdentity" + n, "sprChatBubble" + n})
            if (engine::Node* e = node(name)) e->setVisible(false);
    }
    // Removed before the multiple label is set to 1 below; a flight left running would write the
    // old hand's total over it.
    RemoveNamed(m_pRoot, "totalMultiAnimation");
    for (const char* effect :
         {"effectLine", "effectPlane", "effectRocket", "effectBomb", "effectSpring"})
        RemoveNamed(m_pRoot, effect);
    RemoveNamed(m_pRoot, "DealingSpriteCard");
    RemoveNamed(m_pRoot, "aSprLaiZiTipBg");
    RemoveNamed(m_pRoot, "wildReveal");
    doShowGameGuideTips(false);
    setBaseLabel(1);
    setMultipleLabel(1);
    doSetGameTableTip(false, 0);
    removeChildByTag(-5000);
    removeChildByTag(kTagRedoubleCover);
    if (GameRecordLayer* record = recordLayer()) record->closeForHand();
}

// Null in rooms where build() made no card counter, so callers test it. Looking it up by tag each
// time leaves no pointer to keep up to date.
GameRecordLayer* GameTableLayer::recordLayer() const {
    return dynamic_cast<GameRecordLayer*>(childByTag(GameRecordLayer::kTag));
}

GameMissionLayer* GameTableLayer::missionLayer() const {
    return dynamic_cast<GameMissionLayer*>(childByTag(GameMissionLayer::kTag));
}

void GameTableLayer::onSubGameTaskInfo(const void* const pData, const uint16_t wDataSize) {
    if (GameMissionLayer* m = missionLayer()) m->onSubGameTaskInfo(pData, wDataSize);
}

void GameTableLayer::onSubUpdateGameTask(const CMD_GR_UpdateGameTask& rec) {
    if (GameMissionLayer* m = missionLayer()) m->onSubUpdateGameTask(rec);
}

void GameTableLayer::onSubGetTaskPrizeSuccess(const room::tagTaskPrize& prize) {
    if (GameMissionLayer* m = missionLayer()) m->onSubGetTaskPrizeSuccess(prize);
}

void GameTableLayer::onSubGetTaskPrizeFailed(const std::string& text) {
    showAlert(text, {640, 550}, 3);
}

// Turns the own hand into counts per rank and passes them on with the counts of cards played, the
// two things the counter needs to work out what the others still hold.
void GameTableLayer::refreshRecord() {
    GameRecordLayer* const record = recordLayer();
    if (record == nullptr) return;
    uint8_t own[LAND_RANK_COUNT] = {};
    m_Logic.SwitchCardToIndex(m_cbOwnHand, getOwnHandCount(), own, false);
    record->doCountSurplusCard(m_cbPlayedCounts, own);
}

void GameTableLayer::useRecordTool() {
    if (m_pScene != nullptr) m_pScene->sendUseGameReocrdMsg();
}

void GameTableLayer::buyRecordTool() {
    // Buying needs the server, so an offline game ignores the request.
    if (m_pScene != nullptr && !g_bIsOfflineMode)
        m_pScene->doBuyPropByMoneyEvent("GameBuy", "GameBuy-RecordTool24", 1, true);
}

void GameTableLayer::onSubUpdateRecordCount(const uint32_t dwCount) {
    if (GameRecordLayer* record = recordLayer()) record->doUpdateRecordToolCount(dwCount);
}
