/*
 * Runs the hall as a scene: it owns the LobbyLayer, sends the requests that fill HallDataManager
 * and decides what opens, closes or leaves. The first entry asks for the data needed once, and
 * each entry asks again for what a game may have changed. A request that blocks the player goes
 * under a waiting cover, which carries the request's name so that an answer can be matched to it
 * and a timeout can be told apart. Windows are found by tag or by name, mostly on the lobby layer,
 * and openWindow and findWindow must agree on where each one lives. Payments and avatar downloads
 * come back through callbacks at the end.
 */
#include "Hall/Lobby/LobbyScene.h"

#include <algorithm>
#include <cstdlib>

#include "Base/Clock.h"
#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/Director.h"
#include "Engine/GLView.h"
#include "Engine/LuaStack.h"
#include "Engine/Scene.h"
#include "Engine/ScriptEngine.h"
#include "Global/AlertLayer.h"
#include "Global/EffectLayer.h"
#include "Global/GamePayment.h"
#include "Global/LuaInteractionManager.h"
#include "Global/NoTouchLayerColor.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Lobby/LobbyLayer.h"
#include "Hall/Lobby/WaitingCover.h"
#include "Hall/LoginScene.h"
#include "Hall/Shop/BuyVipScene.h"
#include "Hall/Shop/ShopScene.h"
#include "Hall/Web/WebAnswer.h"

namespace {

constexpr int kWindowZ = 10;
// Above the settings window, which is a direct child of the scene at z 10, and above the lobby
// layer at 0 with all that it holds.
constexpr int kMessageCoverZ = 500;
constexpr const char* kMessageCoverName = "MessageCover";

LobbyScene::SceneFactory& LoginFactory() {
    // A static inside the function is created on first use, so a factory can be set before other
    // globals of the program are ready.
    static LobbyScene::SceneFactory factory;
    return factory;
}

// Text that does not start with a number gives 0, as does an empty one, and digits followed by
// other text count up to that point. Values out of range end at the limits of the type.
int64_t ParseInt64(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// The windows the back key leaves alone while they are open.
constexpr int kLayerWindows[] = {
    kWindowBuyVip,     kWindowSignIn,        kWindowNotice,    kWindowMail,          kWindowSubMenu,
    kWindowHelp,       kWindowShop,          kWindowTask,      kWindowUserInfo,      kWindowLottery,
    kWindowExchange,   kWindowBag,           kWindowRanking,   kWindowGiftBag,       kWindowFriend,
    kWindowConfirmBuy, kWindowArenaEntrance, kWindowArenaTips, kWindowArenaRoundEnd,
};

}  // namespace

void LobbyScene::setLoginSceneFactory(SceneFactory factory) {
    LoginFactory() = std::move(factory);
}

engine::NodePtr LobbyScene::scene(const int nLoginFlag) {
    // The design resolution is set before the lobby is built, and the step is skipped when there
    // is no view.
    if (engine::GLView* const view = engine::GLView::current())
        view->setDesignResolution(engine::Director::kDesignSize,
                                  engine::ResolutionPolicy::ExactFit);
    auto container = engine::Scene::create();
    container->setTag(kTagLobbyScene);
    // The lobby and the container around it carry the same tag, so a search by tag may meet
    // either, depending on where it starts.
    container->addChild(create(nLoginFlag), 0, kTagLobbyScene);
    return container;
}

std::shared_ptr<LobbyScene> LobbyScene::create(const int nLoginFlag) {
    auto lobby = std::make_shared<LobbyScene>();
    lobby->build(nLoginFlag);
    return lobby;
}

LobbyScene::LobbyScene() = default;

LobbyScene::~LobbyScene() {
    GamePayment* const payment = GamePayment::getInstance();
    // Both registrations are cleared only if they still point here. If another hall has registered
    // itself in the meantime, it must keep its place when this one is destroyed.
    if (payment->listener() == this) payment->doRelease();
    LuaInteractionManager* const scripts = LuaInteractionManager::getInstance();
    if (scripts->lobby() == this) scripts->setLobby(nullptr);
}

bool LobbyScene::build(const int nLoginFlag) {
    setName("LobbyScene");
    m_nLoginFlag = nLoginFlag;
    // Has to come before the layer is created, because the layer draws gold and tickets from the
    // store while it is being built.
    seedTreasureFromLogin();
    auto layer = LobbyLayer::create(this);
    m_pLobbyLayer = layer.get();
    addChild(layer, 0, kTagLobbyLayer);
    return true;
}

// Until the first treasure answer the hall knows the player's gold, diamonds
// and tickets from the login answer.
void LobbyScene::seedTreasureFromLogin() {
    HallDataManager& store = *HallDataManager::getInstance();
    TreasureInfo& treasure = store.getMyTreasure();
    // One value other than 0 means the store already has a treasure, which older login figures
    // must not overwrite.
    if (treasure.lGold != 0 || treasure.lDiamond != 0 || treasure.lSpinTicket != 0) return;
    const UserAccountInfo& account = store.getMyAccountInfo();
    // The account's score is used, or the global g_pszUserGold when it is empty. A negative number
    // becomes 0, so "-5" shows no gold.
    treasure.lGold = std::max<int64_t>(
        0, ParseInt64(account.strScore.empty() ? g_pszUserGold : account.strScore));
    treasure.lDiamond = std::max<int64_t>(0, ParseInt64(account.strDiamond));
    treasure.lSpinTicket = std::max<int64_t>(0, ParseInt64(account.strSpinTicket));
}

void LobbyScene::onEnter() {
    engine::Layer::onEnter();
    // Entering happens again when the player returns to the same scene object. The flag keeps the
    // one-time requests, the arena timer and the script registration from being repeated.
    if (!m_bEnteredOnce) {
        m_bEnteredOnce = true;
        doFirstEnter();
    }
    doEnterRefresh();
    // Whatever the table left playing (or paused, while muted) ends here, so
    // that unmuting in the hall never brings the table's music back.
    ISoundMgr* const sound = SoundMgr::getInstance();
    sound->doStopBackGroundMusic();
    sound->doShiftSceneModeSwitch(AudioSwitchSceneModeHall);
    sound->doPlayBackgroundMusic(AudioSwitchGameEmotionNormal);
}

void LobbyScene::onExit() {
    SoundMgr::getInstance()->doStopBackGroundMusic();
    engine::Layer::onExit();
}

void LobbyScene::doFirstEnter() {
    sendGetSelfUserInfoMsg();
    sendGetSignInfoMsg();
    sendGetBroadcastMsg();
    sendCheckGiftBagRequest();
    sendGetGameNoteMsg();
    sendGetMyEmailListRequest(0);
    sendGetPropRequest();
    HallDataManager& store = *HallDataManager::getInstance();
    // Version 0 means there is no custom picture to fetch, the same rule as in
    // OnUploadAvatarSuccess.
    if (store.getMyAccountInfo().nCustomFaceVer != 0)
        store.sendGetUserAvatar(std::atoi(g_pszUserID));
    // Started once and left running; tickArena itself checks whether there is anything to count.
    schedule("arenaCountdown", kArenaTickInterval, [this](float) { tickArena(); });
    // Undone in the destructor, so the script manager does not keep a pointer to a destroyed hall.
    LuaInteractionManager::getInstance()->setLobby(this);
    getServerTime();
    getNotificationClientConfig();
}

void LobbyScene::doEnterRefresh() {
    sendGetTaskInfoMsg();
    sendGetTreasureMsg();
    sendGetVipInfoRequest();
    scheduleNotes();
    HallDataManager& store = *HallDataManager::getInstance();
    const int64_t now = base::Clock::UnixTime();
    // The ranking is asked for again only while the arena entrance is open and the last answer is
    // old enough. The time is noted before sending, so entering again shortly after does not send
    // a second request.
    if (findWindow(kWindowArenaEntrance) != nullptr &&
        now - store.getLastArenaRankTime() >= kArenaRankRefreshSeconds) {
        store.setLastArenaRankTime(now);
        sendGetRankingListMsg(9, 1, 0, 1, m_nArenaEntranceMatchID);
    }
}

void LobbyScene::scheduleNotes() {
    // Only the repeats come from this timer; the first note request was already sent by
    // doFirstEnter.
    schedule("notes", kNoteInterval, [this](float) { sendGetGameNoteMsg(); });
}

void LobbyScene::tickArena() {
    ArenaState& arena = HallDataManager::getInstance()->getArenaState();
    // Counts one unit per tick and stops at 0: from 1 the value goes to 0, the tips window is told
    // once more, and later ticks do nothing. The value lives in the store, so it goes down even
    // while no tips window is open.
    if (arena.nMatchID > 0 && arena.nLeftTime > 0) {
        --arena.nLeftTime;
        if (auto* tips = dynamic_cast<ILobbyWindow*>(findWindow(kWindowArenaTips)))
            tips->onLobbyArenaTick();
    }
}

// ---- leaving, tips, covers

void LobbyScene::doGoBackToLoginScene() {
    const SceneFactory& factory = LoginFactory();
    engine::NodePtr next = factory ? factory() : nullptr;
    // Taken both when no factory was set and when the factory returned nothing, so there is a
    // login scene to go to in either case.
    if (!next) next = LoginScene::scene(0);
    engine::Director::instance().replaceScene(next);
}

void LobbyScene::redrawUserHead() {
    m_pLobbyLayer->doUpdateUserHead();
}

void LobbyScene::buyWithDiamonds(const int nItemId) {
    // The cover goes up before the request is sent, so even a very quick answer finds it in place.
    // The name must be the one used when the answer is checked with isCoverAction.
    addWaitingCover("diamondbuy");
    sendBuyPropByDiamondRequest(nItemId);
}

void LobbyScene::requestGiftBag() {
    addWaitingCover("get_gift_bag");
    sendGetGiftBag();
}

void LobbyScene::showErrorInfo(const std::string& text, const engine::Vec2 position) {
    // The cover is taken away first so that it neither hides the message nor keeps blocking the
    // player.
    removeWaitingCover();
    showTip(text, position, kTipSeconds);
}

void LobbyScene::showTip(const std::string& text, const engine::Vec2 position,
                         const float seconds) {
    AlertLayer* const tip = AlertLayer::show(this, text, ALERT_SHORT_TIP, position);
    // The alert may not have been created. Otherwise it removes itself after the given time, and
    // nothing else has to clean it up.
    if (tip != nullptr)
        tip->runAction(
            engine::act::sequence({engine::act::delay(seconds), engine::act::removeSelf()}));
}

void LobbyScene::addWaitingCover(const std::string& action) {
    m_strCoverAction = action;
    // Asking again makes the request wanted once more, so a mark left by an earlier timeout must
    // not apply to the new answer.
    m_abandoned.erase(action);
    WaitingCover::add(this, [this] {
        base::Log::Info("hall: no answer to %s in time", m_strCoverAction.c_str());
        // Only requests that lead to a table are remembered after a timeout. The name has to be
        // read before showNetworkFailure, which clears it.
        if (entersTable(m_strCoverAction)) m_abandoned.insert(m_strCoverAction);
        showNetworkFailure();
    });
}

// The names must match exactly those passed to addWaitingCover; a new way into a table has to be
// added here too, or its timeout will not be remembered.
bool LobbyScene::entersTable(const std::string& action) {
    return action == "get_server_ip" || action == "quick_start_game" ||
           action == "continue_match" || action == "join_match" || action == "get_educate_ip";
}

bool LobbyScene::removeWaitingCover() {
    // The name is forgotten even if no cover is up, so a later answer no longer matches it. The
    // result tells whether a cover was really removed.
    m_strCoverAction.clear();
    if (!WaitingCover::isShown(this)) return false;
    return WaitingCover::remove(this);
}

bool LobbyScene::hasWaitingCover() const {
    return WaitingCover::isShown(this);
}

// The name alone is not enough: the cover must still be up. After a timeout the name is empty, so
// a late answer gives false.
bool LobbyScene::isCoverAction(const std::string& action) const {
    return !m_strCoverAction.empty() && action == m_strCoverAction && hasWaitingCover();
}

void LobbyScene::showNetworkFailure() {
    m_strCoverAction.clear();
    // Removes an earlier cover with the same tag, so repeated failures do not pile up.
    removeChildByTag(kTagModalCover);
    auto cover = NoTouchLayerColor::create({0, 0, 0}, WaitingCover::kDimAlpha);
    cover->setName(kMessageCoverName);
    addChild(cover, kMessageCoverZ, kTagModalCover);
    // The message box is a child of the cover and disappears with it after kMessageSeconds.
    AlertLayer::show(cover.get(), kNetworkFailed, ALERT_MESSAGE_BOX);
    cover->runAction(
        engine::act::sequence({engine::act::delay(kMessageSeconds), engine::act::removeSelf()}));
}

// ---- sub-screens

engine::Node* LobbyScene::findWindow(const int nTag) const {
    // The settings window hangs on the scene itself, while the others are looked for on the lobby
    // layer. openWindow picks the parent by the same rule, and both must change together.
    if (nTag == kWindowSettings) return childByTag(nTag);
    const char* const name = LobbyWindows::nodeName(nTag);
    // A window that has a node name is found by that name only; its tag is not tried.
    if (*name != '\0') return m_pLobbyLayer->childByName(name);
    // A purchase question can sit on the scene or, like the egg dialog, on the lobby layer, so
    // both are searched.
    if (nTag == kWindowConfirmBuy) {
        if (engine::Node* mine = childByTag(nTag)) return mine;
    }
    return m_pLobbyLayer->childByTag(nTag);
}

bool LobbyScene::isAnyWindowOpen() const {
    if (findWindow(kWindowSettings) != nullptr || childByTag(kTagQuestionDialog) != nullptr)
        return true;
    for (const int tag : kLayerWindows)
        if (findWindow(tag) != nullptr) return true;
    return false;
}

engine::Node* LobbyScene::openWindow(const int nTag, const LobbyWindowArgs& args) {
    // A window already open is returned unchanged and the new arguments are dropped, so a second
    // click does not stack a copy.
    if (engine::Node* open = findWindow(nTag)) return open;
    if (nTag == kWindowShop) return openShop(false);
    if (nTag == kWindowBuyVip) {
        auto dialog = BuyVipScene::create(this);
        m_pLobbyLayer->addChild(dialog, 0, kWindowBuyVip);
        return dialog.get();
    }
    const LobbyWindows::Opener* const opener = LobbyWindows::opener(nTag);
    // Without a registered opener the player gets a short tip and the caller gets null, which
    // callers that use the result must expect.
    if (opener == nullptr) {
        showTip(LobbyWindows::notOpenText(nTag), kTipAt, 2);
        return nullptr;
    }
    engine::NodePtr window = (*opener)(*this, args);
    if (!window) return nullptr;
    const char* const name = LobbyWindows::nodeName(nTag);
    // Without the name findWindow would not recognise the window, and the next click would open
    // another one.
    if (*name != '\0') window->setName(name);
    engine::Node* const parent =
        nTag == kWindowSettings ? static_cast<engine::Node*>(this) : m_pLobbyLayer;
    parent->addChild(window, kWindowZ, nTag);
    return window.get();
}

ShopScene* LobbyScene::shop() const {
    return dynamic_cast<ShopScene*>(m_pLobbyLayer->childByTag(kWindowShop));
}

ShopScene* LobbyScene::openShop(const bool bVipTab) {
    ShopScene* open = shop();
    // A shop already playing its closing action cannot be used any more, so it is removed at once
    // and a new one is made.
    if (open == nullptr || open->isHiding()) {
        if (open != nullptr) open->removeFromParent();
        auto made = ShopScene::create();
        open = made.get();
        // initShop has to attach the shop to the layer: the local owner is gone at the end of this
        // block, while the plain pointer is still used and returned.
        made->initShop(this, m_pLobbyLayer);
    }
    if (bVipTab) open->clickVIP();
    return open;
}

void LobbyScene::showWindowType(const int nTag) {
    switch (nTag) {
        case kWindowShop:
            openShop(false);
            break;
        case kWindowLottery:
        case kWindowExchange:
            openWindow(nTag);
            break;
        case kWindowChangeAvatar:
        case kWindowBind: {
            engine::LuaStack* const stack = engine::ScriptEngine::stack();
            const char* const name =
                nTag == kWindowChangeAvatar ? "goChangeAvatarLayer" : "goBindLayer";
            // The script's screen is tried first, and the registered window is used when there is
            // no script or the call fails.
            if (stack == nullptr || !stack->callGlobal(name)) openWindow(nTag);
            break;
        }
        default:
            break;
    }
}

// The order decides: an open window keeps the key without effect, then an open sub-menu is closed,
// then the group panel leads to the login, and from the other panels the hall goes back to the
// groups. The sub-menu is not touched while a window is open.
void LobbyScene::onBackKey() {
    if (isAnyWindowOpen() || m_pLobbyLayer->closeSubMenu()) return;
    if (m_pLobbyLayer->isGroupPanelShown()) {
        doGoBackToLoginScene();
        return;
    }
    m_pLobbyLayer->clickBack();
}

void LobbyScene::doOpenArenaEntrance(const int nIndex) {
    const std::vector<ArenaRoomInfo>& rooms = HallDataManager::getInstance()->getArenaRoomInfo();
    // The list in the store may be shorter than the four buttons or may have changed since they
    // were drawn, so the index is checked here.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= rooms.size()) return;
    // Kept after the window opens, because doEnterRefresh asks for this match's ranking when the
    // hall is entered again.
    m_nArenaEntranceMatchID = rooms[static_cast<size_t>(nIndex)].nID;
    openWindow(kWindowArenaEntrance, {0, m_nArenaEntranceMatchID});
}

void LobbyScene::onArenaTipsChoice(const int nChoice) {
    const int match = HallDataManager::getInstance()->getArenaState().nMatchID;
    if (nChoice == 1)
        sendFinishMatchRequest(match);
    else if (nChoice == 2)
        sendContinueMatchRequest(match);
}

void LobbyScene::onArenaRoundEndChoice(const int nChoice) {
    if (nChoice != 2) return;
    HallDataManager& store = *HallDataManager::getInstance();
    // The match of the last result is preferred, and the current arena state is used if the result
    // has none. With 0 in the result and 12 in the state, the player joins match 12.
    const int match = store.getArenaResult().nMatchID > 0 ? store.getArenaResult().nMatchID
                                                          : store.getArenaState().nMatchID;
    sendJoinMatchRequest(match);
}

// ---- payments

void LobbyScene::doBuyPropByMoneyEvent(const std::string& group, const std::string& item,
                                       const int nExtra) {
    // Hands this scene to the payment object together with the method to call back; the destructor
    // releases it again if this scene is still the listener.
    GamePayment::getInstance()->init(this, &LobbyScene::onPaymentTipLayerEvent, group, item,
                                     nExtra);
}

void LobbyScene::doBuyGoldForRoom() {
    switch (g_nCurrentRoomType) {
        case 1:
        case 2:
            doBuyPropByMoneyEvent("LobbyBuy", "LobbyBuy-NorGold", 0);
            break;
        case 3:
            doBuyPropByMoneyEvent("LobbyBuy", "LobbyBuy-VipGold", 0);
            break;
        case 4:
            doBuyPropByMoneyEvent("LobbyBuy", "LobbyBuy-RichBag", 0);
            break;
        default:
            break;
    }
}

void LobbyScene::doRecharge() {
    const bool vip = HallDataManager::getInstance()->getVipState();
    doBuyPropByMoneyEvent("LobbyBuy", vip ? "LobbyBuy-VipGold" : "LobbyBuy-NorGold", 0);
}

void LobbyScene::onPaymentTipLayerEvent(engine::Node*, const PaymentReply* const reply) {
    if (reply == nullptr || reply->pItem == nullptr) return;  // closed, no diamonds, cannot buy
    // A copy, so the steps below do not depend on how long the reply's item lives.
    const ShopPropInfo item = *reply->pItem;
    if (item.nPayFor != GamePayment::kPayForDiamond) return;
    // Having exactly the price is enough: at a price of 60, 60 diamonds buy the item and 59 open
    // the shop. If the shop is already open, nothing more happens.
    if (HallDataManager::getInstance()->getMyTreasure().lDiamond >=
        static_cast<int64_t>(item.nPrice)) {
        addWaitingCover("diamondbuy");
        sendBuyPropByDiamondRequest(item.nID);
    } else if (shop() == nullptr) {
        openShop(false);
    }
}

void LobbyScene::onEventPaymentResult(int, int, const int nStatus, const char* const pszResult) {
    if (nStatus != 0) {
        showTip(kPayNotDone, kPaymentTipAt, kTipSeconds);
        return;
    }
    showTip(kPaySucceeded, kPaymentTipAt, kTipSeconds);
    // What a host puts in the result differs (prop ids, or the item bought):
    // whatever was paid for, the treasure is asked again.
    sendGetTreasureMsg();
    const std::unique_ptr<WebAnswer> result =
        WebAnswer::Parse(pszResult != nullptr ? pszResult : "");
    // A result that cannot be parsed ends here; the treasure has already been asked for, and only
    // the VIP step is skipped.
    if (!result) return;
    bool vip = false;
    for (auto member = result->root().MemberBegin(); member != result->root().MemberEnd();
         ++member) {
        // The member names are read as item ids. A name that is not a number gives 0 and so falls
        // outside the range checked next.
        const int id = std::atoi(member->name.GetString());
        if (id >= 100 && id <= 103) vip = true;
    }
    // Ids 100 to 103 count as VIP purchases. The VIP state is asked for again and the purchase
    // window, if still open, closes with its own action.
    if (vip) {
        sendGetVipInfoRequest();
        if (auto* dialog = dynamic_cast<EffectLayer*>(m_pLobbyLayer->childByTag(kWindowBuyVip)))
            dialog->doHideCurrentLayerAction();
    }
}

void LobbyScene::onSDKQuitAccountEvent(int) {
    doGoBackToLoginScene();
}

void LobbyScene::onAvatarRequestCompleted(const bool bSuccess, const int nUserId,
                                          unsigned char* const pBytes, const long nLength) {
    if (!bSuccess) return;
    if (nUserId == std::atoi(g_pszUserID)) {
        // The head is redrawn only if the store accepted the picture; otherwise the one on screen
        // stays.
        if (HallDataManager::getInstance()->setUserAvatar(pBytes, nLength))
            m_pLobbyLayer->doUpdateUserHead();
        return;
    }
    // Another player's picture goes only to the friend window. If that window has been closed in
    // the meantime, the picture is dropped.
    if (auto* details = dynamic_cast<ILobbyWindow*>(findWindow(kWindowFriend)))
        details->onLobbyAvatar(nUserId, pBytes, nLength);
}

void LobbyScene::OnUploadAvatarSuccess(const int nVersion) {
    HallDataManager& store = *HallDataManager::getInstance();
    // The new version is stored even when it is 0; only the download is left out then.
    store.getMyAccountInfo().nCustomFaceVer = nVersion;
    if (nVersion != 0) store.sendGetUserAvatar(std::atoi(g_pszUserID));
}
