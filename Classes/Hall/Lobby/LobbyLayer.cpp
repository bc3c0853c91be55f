/*
 * Builds the hall's main layer from a layout file, looks its widgets up by name and ties the
 * buttons to the click methods. Indicators are filled from HallDataManager, mostly by small update
 * methods that can be run again at any time and skip a widget the layout does not have. Clicks
 * mostly go on to LobbyScene, which opens windows and sends requests; a few try a script function
 * first and fall back to the scene. The panels follow g_nCurrentRoomStatus, a global that a click
 * sets to an asking state and doShowLobbyRooms later sets to the state on screen.
 */
#include "Hall/Lobby/LobbyLayer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/Button.h"
#include "Engine/ImageView.h"
#include "Engine/LayoutLoader.h"
#include "Engine/LuaStack.h"
#include "Engine/ScriptEngine.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Engine/Utf8.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/EffectLayer.h"
#include "Global/JUtility.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/Lobby/ScrollString.h"

namespace {

// Higher than the z of 10 that LobbyScene gives the windows it adds to this same layer, so the egg
// dialog lies above them.
constexpr int kEggDialogZ = 20;
constexpr float kFriendsTipSeconds = 2;

void Click() {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
}

// A name cut to what the strip has room for (a wide character counts twice),
// with "…" when it was cut.
std::string Shortened(const std::string& name, const size_t width) {
    size_t used = 0;
    std::string out;
    const std::vector<std::string_view> characters = engine::utf8::split(name);
    // The whole width is measured before cutting, so a name that fits exactly is returned
    // untouched instead of losing its end to the "…".
    size_t total = 0;
    for (const std::string_view c : characters) total += engine::utf8::isWide(c) ? 2 : 1;
    if (total <= width) return name;
    for (const std::string_view c : characters) {
        const size_t w = engine::utf8::isWide(c) ? 2 : 1;
        // One narrow place is kept for the "…". With width 16 and ten wide characters (20 in all),
        // seven are taken (14); the eighth would make 16, more than 15, so the result is seven
        // characters and "…". The width must be at least 1, because width - 1 is unsigned.
        if (used + w > width - 1) break;
        used += w;
        out += c;
    }
    return out + "…";
}

// Calls a script global of the hall; false when there is no script or it failed.
bool CallScript(const char* name) {
    // The click methods use a false result as the sign to open the built-in window or show a tip
    // instead.
    engine::LuaStack* const stack = engine::ScriptEngine::stack();
    return stack != nullptr && stack->callGlobal(name);
}

}  // namespace

// The scene is kept as a plain pointer and the click methods use it unchecked, so it must not be
// null and must outlive the layer.
std::shared_ptr<LobbyLayer> LobbyLayer::create(LobbyScene* const pScene) {
    auto layer = std::make_shared<LobbyLayer>();
    layer->build(pScene);
    return layer;
}

// Runs while LobbyScene::build is still waiting for the layer, before the scene has stored its
// pointer to it. Nothing called from here may therefore lead back to openWindow or findWindow,
// which go through that pointer.
bool LobbyLayer::build(LobbyScene* const pScene) {
    m_pScene = pScene;
    setName("LobbyLayer");
    setBlocksTouches(true);
    std::string error;
    // A layout error is only logged and the build goes on. The loader still has to hand back a
    // node, because the root is used at once; single widgets may be missing, since their lookups
    // are checked for null.
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout, {}, &error);
    if (!error.empty()) base::Log::Warn("hall layout: %s", error.c_str());
    // The node members are plain pointers into the tree. They own nothing and hold only as long as
    // the nodes stay attached below this layer.
    m_pRoot = root.get();
    addChild(root);
    m_pGroupPanel = m_pRoot->findDeep("hallPanel");
    m_pRoomPanel = m_pRoot->findDeep("gamePanel");
    m_pArenaPanel = m_pRoot->findDeep("arenaPanel");
    if (engine::Node* sub = widget("subMenu")) sub->setVisible(false);
    bindButtons();

    auto banner = ScrollString::create();
    banner->setPosition(kBannerAt);
    m_pBanner = banner.get();
    m_pRoot->addChild(banner, 5);
    m_pBanner->startRoolString();

    if (engine::Node* figure = widget("sprQuickStartAni")) {
        std::vector<std::string> frames;
        for (int i = 1; i <= 6; ++i)
            frames.push_back("res/Hall/Hall/Ani-QuickStart/" + std::to_string(i) + ".png");
        // Each round shows the figure, plays pictures 1 to 6, hides it and waits 5 seconds. The
        // show at the start is needed because the round before ended with the figure hidden.
        figure->runAction(engine::act::forever(engine::act::sequence(
            {engine::act::show(), engine::act::animate(frames, kQuickStartFrame, 1, true),
             engine::act::hide(), engine::act::delay(kQuickStartPause)})));
    }
    // Other keys are answered with false, as not handled. Back goes to the scene because it knows
    // which windows are open and whether to leave the hall.
    setKeyHandler([this](const engine::Key key) {
        if (key != engine::Key::Back) return false;
        m_pScene->onBackKey();
        return true;
    });
    // The first drawing reads the store, so LobbyScene puts the login's gold and tickets there
    // before it creates this layer.
    doUptadeUserInfo();
    doUpdateMailState();
    // False matters here: with true an unsigned day would call openWindow on a scene that does not
    // have its layer pointer yet.
    doUpdateSignInfo(false);
    doUpdateTaskState(false);
    // doShowLobbyRooms leaves the title alone when it shows the groups, so the title is set
    // separately, as in clickBack.
    setTitle(kTitleGroups);
    doShowLobbyRooms(true, 0);
    return true;
}

// Searches the whole layout below the root on each call. The result is null for an unknown name or
// before the layout is loaded, and callers check for that.
engine::Node* LobbyLayer::widget(const std::string& name) const {
    return m_pRoot != nullptr ? m_pRoot->findDeep(name) : nullptr;
}

// Does nothing when the name is missing or belongs to a node that is not a text.
void LobbyLayer::setText(const std::string& name, const std::string& text) {
    if (auto* t = dynamic_cast<engine::Text*>(widget(name))) t->setText(text);
}

void LobbyLayer::bindButtons() {
    const auto bind = [this](const std::string& name, std::function<void()> action) {
        auto* button = dynamic_cast<engine::Widget*>(widget(name));
        // A button missing from the layout costs only its own function: it is logged and the rest
        // are still bound.
        if (button == nullptr) {
            base::Log::Warn("hall layout: no %s", name.c_str());
            return;
        }
        // The action is moved into the handler because it has to live on after bindButtons
        // returns. The actions hold this layer as a plain pointer, which works because the buttons
        // are part of its own tree.
        button->setClickHandler([action = std::move(action)](engine::Widget&) {
            Click();
            action();
        });
    };
    bind("btnHead", [this] { clickHead(); });
    bind("btnRecharge", [this] { clickRecharge(); });
    bind("btnVip", [this] { clickVip(); });
    bind("btnLottery", [this] { clickLottery(); });
    bind("btnRank", [this] { clickRank(); });
    bind("btnTask", [this] { clickTask(); });
    bind("btnShop", [this] { clickShop(); });
    bind("btnMenu", [this] { clickMenu(); });
    bind("btnSign", [this] { clickSign(); });
    bind("btnMail", [this] { clickMail(); });
    bind("btnSetting", [this] { clickSetting(); });
    bind("btnBack", [this] { clickBack(); });
    bind("btnActivity", [this] { clickActivity(); });
    bind("btnExchange", [this] { clickExchange(); });
    for (int group = 1; group <= 3; ++group)
        bind("btnRoom" + std::to_string(group), [this, group] { clickRoomGroup(group); });
    bind("btnFastStart", [this] { clickFastStart(); });
    // Widget names count from 1 and the handlers from 0: btnScene1 calls clickRoom(0) and
    // btnScene4 calls clickRoom(3). The loop variable is captured by value, so each button keeps
    // its own index.
    for (int i = 0; i < kRoomPlaces; ++i) {
        bind("btnScene" + std::to_string(i + 1), [this, i] { clickRoom(i); });
        bind("btnArenaScene" + std::to_string(i + 1), [this, i] { clickArenaRoom(i); });
        if (engine::Node* arena = widget("btnArenaScene" + std::to_string(i + 1))) arena->setTag(i);
    }
    for (int egg = 2; egg <= 4; ++egg)
        bind("btnEgg" + std::to_string(egg), [this, egg] { clickEgg(egg); });
    bind("btnFriend", [this] { clickFriends(); });
    bind("btnHelp", [this] { clickHelp(1); });
    bind("btnFeedback", [this] { clickHelp(2); });
    bind("btnNotice", [this] { clickNotice(); });
    bind("btnRedeem", [this] {
        if (engine::Node* sub = widget("subMenu")) sub->setVisible(false);
        // The same window as in clickNotice, with 2 instead of 1 as the first argument. If it is
        // already open, openWindow returns it as it stands and the argument has no effect.
        m_pScene->openWindow(kWindowNotice, {2, 0});
    });
}

// ---- panels

void LobbyLayer::setTitle(const std::string& picture) {
    // Remembered even when the layout has no title image, so titlePicture() still tells which
    // title was asked for last.
    m_strTitle = picture;
    if (auto* title = dynamic_cast<engine::ImageView*>(widget("title"))) title->setPicture(picture);
}

void LobbyLayer::dropIn(engine::Node* const panel) {
    if (panel == nullptr) return;
    // An earlier drop may still be running; without the stop, two moves would pull at the same
    // panel.
    panel->stopAllActions();
    panel->setVisible(true);
    const float x = panel->position().x;
    // The panel keeps its own x and moves in y from -1180 to 0 within 1.2 seconds, ending in a
    // bounce. A call for a panel already in place starts the drop again.
    panel->setPosition(x, kDropFrom);
    panel->runAction(engine::act::easeBounceOut(engine::act::moveTo(kDropSeconds, {x, 0})));
}

// LobbyScene::onBackKey relies on the result: true means the key was used up by closing the menu,
// so it neither goes back nor leaves the hall.
bool LobbyLayer::closeSubMenu() {
    engine::Node* const sub = widget("subMenu");
    if (sub == nullptr || !sub->isVisible()) return false;
    sub->setVisible(false);
    return true;
}

bool LobbyLayer::isGroupPanelShown() const {
    return m_pGroupPanel != nullptr && m_pGroupPanel->isVisible();
}

// With bShowGroups true nStatus is ignored. With false it must be STATUS_ROOMS1, STATUS_ROOMS2 or
// STATUS_ARENA, because for another value the group panel is hidden and no panel drops in.
void LobbyLayer::doShowLobbyRooms(const bool bShowGroups, const int nStatus) {
    engine::Node* const back = widget("btnBack");
    engine::Node* const setting = widget("btnSetting");
    // Running actions are stopped as well, so a panel hidden in the middle of its drop does not go
    // on moving.
    const auto hide = [](engine::Node* n) {
        if (n != nullptr) {
            n->stopAllActions();
            n->setVisible(false);
        }
    };
    // The title and g_nCurrentRoomStatus stay as they are in this branch; whoever returns to the
    // groups resets them.
    if (bShowGroups) {
        if (back != nullptr) back->setVisible(false);
        if (setting != nullptr) setting->setVisible(true);
        hide(m_pRoomPanel);
        hide(m_pArenaPanel);
        dropIn(m_pGroupPanel);
        return;
    }
    if (back != nullptr) back->setVisible(true);
    if (setting != nullptr) setting->setVisible(false);
    hide(m_pGroupPanel);
    if (nStatus == LobbyScene::STATUS_ROOMS1 || nStatus == LobbyScene::STATUS_ROOMS2) {
        // Replaces the asking status that clickRoomGroup set with the status of the panel now on
        // screen.
        g_nCurrentRoomStatus = nStatus;
        setTitle(nStatus == LobbyScene::STATUS_ROOMS1 ? kTitleRooms1 : kTitleRooms2);
        hide(m_pArenaPanel);
        dropIn(m_pRoomPanel);
    } else if (nStatus == LobbyScene::STATUS_ARENA) {
        // At most four arena buttons exist. With two arenas in the store shown is 2, so buttons 1
        // and 2 appear and 3 and 4 are hidden; with six it is 4. The texts on them come from
        // setArenaRoomInfo.
        const size_t shown = std::min<size_t>(
            HallDataManager::getInstance()->getArenaRoomInfo().size(), kRoomPlaces);
        for (int i = 0; i < kRoomPlaces; ++i) {
            if (engine::Node* b = widget("btnArenaScene" + std::to_string(i + 1)))
                b->setVisible(static_cast<size_t>(i) < shown);
        }
        g_nCurrentRoomStatus = nStatus;
        setTitle(kTitleArena);
        hide(m_pRoomPanel);
        dropIn(m_pArenaPanel);
    }
}

// Fills the room places from the first four rooms of the store. Rooms after the fourth are not
// shown, and a place without a room is hidden and keeps its old texts until a room fills it again.
void LobbyLayer::setRoomInfo() {
    const std::vector<GameRoomInfo>& rooms = HallDataManager::getInstance()->getGameRoomInfo();
    char text[96];
    for (int i = 0; i < kRoomPlaces; ++i) {
        const std::string n = std::to_string(i + 1);
        const bool here = static_cast<size_t>(i) < rooms.size();
        if (engine::Node* b = widget("btnScene" + n)) b->setVisible(here);
        if (engine::Node* egg = widget("btnEgg" + n)) egg->setVisible(here);
        if (!here) continue;
        const GameRoomInfo& room = rooms[static_cast<size_t>(i)];
        setText("txtName" + n, room.strName);
        std::snprintf(text, sizeof text, "底注:%d金币", room.nBaseScore);
        setText("txtdes" + n, text);
        std::snprintf(text, sizeof text, "%d人激战中", room.nOnlines);
        setText("txtNumber" + n, text);
        // A maximum of 0 or less stands for no upper limit. Minimum 1000 and maximum 0 give a text
        // of 1000 gold and above; minimum 1000 and maximum 5000 give the range 1000-5000.
        if (room.nMaxScore <= 0)
            std::snprintf(text, sizeof text, "限制：%d金币以上", room.nMinScore);
        else
            std::snprintf(text, sizeof text, "限制：%d-%d金币", room.nMinScore, room.nMaxScore);
        setText("txtLimit" + n, text);
    }
    if (engine::Node* none = widget("txtNoRoom")) none->setVisible(rooms.empty());
}

// Works like setRoomInfo on the arena list and its own widgets, without a base score or egg
// button. It changes only the content; doShowLobbyRooms brings the panel into view.
void LobbyLayer::setArenaRoomInfo() {
    const std::vector<ArenaRoomInfo>& rooms = HallDataManager::getInstance()->getArenaRoomInfo();
    char text[96];
    for (int i = 0; i < kRoomPlaces; ++i) {
        const std::string n = std::to_string(i + 1);
        const bool here = static_cast<size_t>(i) < rooms.size();
        if (engine::Node* b = widget("btnArenaScene" + n)) b->setVisible(here);
        if (!here) continue;
        const ArenaRoomInfo& room = rooms[static_cast<size_t>(i)];
        setText("txtArenaTitle" + n, room.strName);
        std::snprintf(text, sizeof text, "%d人激战中", room.nOnlines);
        setText("txtArenaOnline" + n, text);
        if (room.nMaxScore <= 0)
            std::snprintf(text, sizeof text, "进入条件：%d金币以上", room.nMinScore);
        else
            std::snprintf(text, sizeof text, "进入条件：%d-%d金币", room.nMinScore, room.nMaxScore);
        setText("txtArenaLimit" + n, text);
    }
    if (engine::Node* none = widget("txtNoArena")) none->setVisible(rooms.empty());
}

void LobbyLayer::doShowNoGoldTips(const int nKind, const std::string& text) {
    m_pScene->doShowNoGoldTips(nKind, text);
}

// ---- indicators

void LobbyLayer::doUptadeUserInfo() {
    doUpdateUserNickName();
    doUpdateUserGold();
    doUpdateSpinTicket();
    doUpdateVipSign();
    doUpdateUserHead();
}

void LobbyLayer::doUpdateUserHead() {
    auto* head = dynamic_cast<engine::Sprite*>(widget("imgHead"));
    if (head != nullptr) {
        const engine::TexturePtr avatar = HallDataManager::getInstance()->getUserAvatar();
        const engine::TexturePtr round =
            avatar ? JUtility::getCircleAvatarTexture(avatar) : nullptr;
        // The round picture is preferred and the plain avatar is the fallback. With no avatar in
        // the store the sprite keeps the picture it already has.
        if (round || avatar) head->setTexture(round ? round : avatar);
        // Brings pictures of different sizes to the same width of 75: one 150 wide is scaled by
        // 0.5. The check avoids dividing by zero for a sprite without a size.
        if (head->size().width > 0) head->setScale(kHeadWidth / head->size().width);
    }
    // The script is told even if the layout has no head sprite. Its result is ignored because
    // there is nothing to fall back to.
    CallScript("updataUserHead");
}

void LobbyLayer::doUpdateUserGold() {
    setText("txtMoney", std::to_string(HallDataManager::getInstance()->getMyTreasure().lGold));
}

void LobbyLayer::doUpdateSpinTicket() {
    const int64_t tickets = HallDataManager::getInstance()->getMyTreasure().lSpinTicket;
    if (engine::Node* bg = widget("bgSpinTicket")) bg->setVisible(tickets > 0);
    // 999 is still written out and 1000 becomes "999+". At 0 the background is hidden, but the
    // text is set all the same.
    setText("txtSpinTicket", tickets > 999 ? std::string("999+") : std::to_string(tickets));
}

void LobbyLayer::doUpdateUserNickName() {
    // The profile's name comes first. While it is empty, the global g_pszUserNickName is shown
    // instead.
    const std::string& fromProfile = HallDataManager::getInstance()->getMyHallInfo().strNickName;
    setText("txtNickName",
            Shortened(fromProfile.empty() ? std::string(g_pszUserNickName) : fromProfile,
                      kNicknameWidth));
}

void LobbyLayer::doUpdateVipSign() {
    const bool vip = HallDataManager::getInstance()->getVipState();
    if (auto* icon = dynamic_cast<engine::ImageView*>(widget("vipIcon")))
        icon->setPicture(vip ? kVipIcon : kBuyVipIcon);
    if (vip) {
        // Updates can come again while the colours are already turning. Without this check each
        // one would set the colour index back to 0 and schedule the timer anew.
        if (!isScheduled("vipColour")) {
            m_nNicknameColour = 0;
            schedule("vipColour", kVipColourSeconds, [this](float) { cycleNickname(); });
        }
    } else {
        unschedule("vipColour");
        m_nNicknameColour = 0;
        // The timer may have stopped on red, green or yellow, so white has to be set explicitly.
        if (engine::Node* name = widget("txtNickName")) name->setColor({255, 255, 255});
    }
}

bool LobbyLayer::isNicknameCycling() const {
    return isScheduled("vipColour");
}

void LobbyLayer::cycleNickname() {
    static constexpr engine::Color3 kColours[] = {
        {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}};
    // Counting starts at 0, so the first tick gives red, then green, yellow and white again: a
    // full round takes four ticks of 0.5 seconds. The 4 must match the number of colours in the
    // table.
    m_nNicknameColour = (m_nNicknameColour + 1) % 4;
    if (engine::Node* name = widget("txtNickName")) name->setColor(kColours[m_nNicknameColour]);
}

void LobbyLayer::doUpdateMailState() {
    if (engine::Node* mark = widget("newMail"))
        mark->setVisible(HallDataManager::getInstance()->hasUnreadMail());
}

void LobbyLayer::doUpdateSignInfo(const bool bMayOpen) {
    const SignInfo& sign = HallDataManager::getInstance()->getSignInfo();
    // The mark shows for a count of 0 to 6 while today is unsigned. A count of 7 or a sign-in
    // already made today turns it off.
    const bool waiting = sign.nSignCount <= 6 && !sign.bSignedToday;
    if (engine::Node* mark = widget("newSign")) mark->setVisible(waiting);
    // The opener is checked first because openWindow would otherwise show its "not open" tip
    // without the player having pressed anything.
    if (waiting && bMayOpen && LobbyWindows::opener(kWindowSignIn) != nullptr)
        m_pScene->openWindow(kWindowSignIn);
}

// The caller supplies the state here, not the store. The layer starts with false and the mark
// stays off until someone passes true.
void LobbyLayer::doUpdateTaskState(const bool bPrize) {
    if (engine::Node* mark = widget("taskSign")) mark->setVisible(bPrize);
}

void LobbyLayer::startRollTipsText() {
    if (m_pBanner != nullptr) m_pBanner->startRoolString();
}

// ---- buttons

void LobbyLayer::clickHead() {
    // A script may bring its own user screen; the built-in window opens only if the script
    // function is absent or fails. clickRank works the same way.
    if (!CallScript("goUserInfoLayer")) m_pScene->openWindow(kWindowUserInfo);
}

void LobbyLayer::clickRecharge() {
    m_pScene->doRecharge();
}

void LobbyLayer::clickVip() {
    m_pScene->openShop(true);
}

void LobbyLayer::clickLottery() {
    m_pScene->openWindow(kWindowLottery);
}

void LobbyLayer::clickRank() {
    if (!CallScript("goRankLayer")) m_pScene->openWindow(kWindowRanking);
}

void LobbyLayer::clickTask() {
    m_pScene->openWindow(kWindowTask);
}

void LobbyLayer::clickShop() {
    m_pScene->openShop(false);
}

void LobbyLayer::clickMenu() {
    if (engine::Node* sub = widget("subMenu")) sub->setVisible(!sub->isVisible());
}

void LobbyLayer::clickSign() {
    m_pScene->openWindow(kWindowSignIn);
}

void LobbyLayer::clickMail() {
    m_pScene->openWindow(kWindowMail);
}

void LobbyLayer::clickSetting() {
    m_pScene->openWindow(kWindowSettings);
}

void LobbyLayer::clickBack() {
    // With the arena entrance open, the back button closes only that window and the panel behind
    // it stays. The back key does not get this far in that case, since LobbyScene::onBackKey stops
    // while a window is open.
    if (engine::Node* entrance = m_pScene->findWindow(kWindowArenaEntrance)) {
        // An EffectLayer leaves with its own closing action; another kind of node is removed at
        // once.
        if (auto* dialog = dynamic_cast<EffectLayer*>(entrance))
            dialog->doHideCurrentLayerAction();
        else
            entrance->removeFromParent();
        return;
    }
    g_nCurrentRoomStatus = LobbyScene::STATUS_NONE;
    setTitle(kTitleGroups);
    doShowLobbyRooms(true, 0);
}

void LobbyLayer::clickActivity() {
    // There is no built-in activity window, so without a working script function only a tip
    // appears for 2 seconds.
    if (!CallScript("goActivityScene"))
        m_pScene->showTip(LobbyWindows::notOpenText(0), LobbyScene::kTipAt, 2);
}

void LobbyLayer::clickExchange() {
    m_pScene->openWindow(kWindowExchange);
}

// Only notes what was asked for and sends the request; the panel does not change until
// doShowLobbyRooms is called. The status is set before sending, so it is in place when an answer
// arrives.
void LobbyLayer::clickRoomGroup(const int nGroup) {
    if (nGroup == LobbyScene::kGroupArena) {
        g_nCurrentRoomStatus = LobbyScene::STATUS_ASK_ARENA;
        m_pScene->sendGetMatchServerListMsg();
        return;
    }
    g_nCurrentRoomStatus =
        nGroup == 1 ? LobbyScene::STATUS_ASK_ROOMS1 : LobbyScene::STATUS_ASK_ROOMS2;
    // Groups count from 1 on the buttons and from 0 in the message: group 2 sets STATUS_ASK_ROOMS2
    // and sends 1.
    m_pScene->sendGetServerListMsg(nGroup - 1);
}

void LobbyLayer::clickFastStart() {
    // Passes -1 because no room was picked, while clickRoom passes an index from 0 to 3 to the
    // same method.
    m_pScene->doChooseBestRoom(-1);
}

void LobbyLayer::clickRoom(const int nIndex) {
    m_pScene->doChooseBestRoom(nIndex);
}

void LobbyLayer::clickEgg(int) {
    // An earlier dialog is removed first, so repeated clicks do not stack several under one tag.
    // The egg's number is not used: each egg shows the same text.
    removeChildByTag(kWindowConfirmBuy);
    auto dialog = ConfirmBuyScene::create();
    dialog->setShowInfo(kEggTitle, kEggText1, kEggText2);
    addChild(dialog, kEggDialogZ, kWindowConfirmBuy);
}

void LobbyLayer::clickArenaRoom(const int nIndex) {
    m_pScene->doOpenArenaEntrance(nIndex);
}

void LobbyLayer::clickFriends() {
    // The sub-menu would otherwise stay open behind the tip and take the next back key for itself.
    if (engine::Node* sub = widget("subMenu")) sub->setVisible(false);
    m_pScene->showTip(LobbyScene::kFriendsClosed, LobbyScene::kTipAt, kFriendsTipSeconds);
}

void LobbyLayer::clickHelp(const int nMode) {
    if (engine::Node* sub = widget("subMenu")) sub->setVisible(false);
    m_pScene->openWindow(kWindowHelp, {nMode, 0});
}

void LobbyLayer::clickNotice() {
    if (engine::Node* sub = widget("subMenu")) sub->setVisible(false);
    m_pScene->openWindow(kWindowNotice, {1, 0});
}
