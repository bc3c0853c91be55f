// The table scene: start-up, logon, the transport, leaving.

#include "Game/Table/GameTableScene.h"

#include <cstdlib>

#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/Director.h"
#include "Engine/FrameCache.h"
#include "Engine/Label.h"
#include "Engine/Scene.h"
#include "Engine/TextureCache.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/TablePictures.h"
#include "Global/AlertLayer.h"
#include "Global/AppGlobals.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Global/TransitionLayer.h"
#include "Hall/HallGlobals.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/SingleScene.h"
#include "Network/GameSocket.h"
#include "Network/RoomPacket.h"
#include "Server/CSingleManager.h"

bool g_bIsConnected = false;

namespace {

// Held in a function so that it is built on first use, whatever the order of static
// initialisation. It starts empty, and doLoginIn then picks the transport itself.
GameTableScene::SocketFactory& Factory() {
    static GameTableScene::SocketFactory factory;
    return factory;
}

GameTableScene::LeaveHandler& Leave() {
    static GameTableScene::LeaveHandler handler;
    return handler;
}

void OnConnected() {
    g_bIsConnected = true;
}

// The commands the table listens to.
struct CommandRange {
    uint16_t wMain, wFirst, wLast;
};
// Both ends are included: {2, 105, 115} registers eleven sub-commands and leaves out 104. wLast
// must stay below 65535, since doLoginIn counts with a uint16_t that would wrap and loop forever.
constexpr CommandRange kCommands[] = {
    {1, 100, 102},   {4, 100, 100},   {2, 100, 103},  {2, 105, 115},   {101, 100, 101},
    {101, 200, 200}, {101, 300, 300}, {10, 100, 100}, {102, 501, 501}, {102, 503, 504},
    {102, 554, 554}, {102, 601, 601}, {6, 1, 7},      {100, 100, 102}, {100, 104, 116}};

// The counter in onEnter starts at two and must match the length of this list, or startTable is
// called too early or not at all.
constexpr const char* kPictures[] = {"Game/sprGameCard.png", "Public/sprBackground3.png"};

// Leaving the table fades through black.
engine::Transition LeaveTransition() {
    return engine::Transition::fade(0.4f);
}

}  // namespace

void GameTableScene::setSocketFactory(SocketFactory factory) {
    Factory() = std::move(factory);
}

void GameTableScene::setLeaveHandler(LeaveHandler fn) {
    Leave() = std::move(fn);
}

engine::NodePtr GameTableScene::scene(const int nReliefAmount, const int nReliefCount, int,
                                      engine::Node* const pLobby) {
    auto container = engine::Scene::create();
    container->setTag(kTagGameTableScene);
    auto layer = create();
    layer->m_pLobby = pLobby;
    container->addChild(layer, 0, kTagGameTableScene);
    if (nReliefAmount > 0) {
        char text[160];
        std::snprintf(text, sizeof text, "您的金币已不足%d，系统第%d次回馈赠送救济%d金币",
                      g_nMinEnterScore, nReliefCount, nReliefAmount);
        layer->showCentreText(text, 3);
    }
    return container;
}

std::shared_ptr<GameTableScene> GameTableScene::create() {
    return std::make_shared<GameTableScene>();
}

// A table's id equals its index, so an id reaches its entry directly.
GameTableScene::GameTableScene() : m_TableInfo(kTableCount) {
    setName("GameTableScene");
    for (int i = 0; i < kTableCount; ++i) m_TableInfo[static_cast<size_t>(i)].nTableID = i;
}

// closeSocket parks the socket for the next frame, which will not come here, so the list is
// emptied at once.
GameTableScene::~GameTableScene() {
    closeSocket();
    m_RetiredSockets.clear();
}

void GameTableScene::onEnter() {
    engine::Layer::onEnter();
    // Entering again returns here, so the pictures, the table and the first logon are set up once.
    if (m_bStarted) return;
    m_bStarted = true;
    // Pictures, frames and fonts the screen before used and this one does not.
    engine::PurgeUnusedPictures();
    SoundMgr::getInstance()->doShiftSceneModeSwitch(AudioSwitchSceneModeTable);
    if (childByTag(kTagLoadingCover) == nullptr)
        addChild(TransitionLayer::create(), 500, kTagLoadingCover);
    // The table is built once both pictures are there.
    auto pending = std::make_shared<int>(2);
    // The callbacks hold a bare this, so the scene's weak owner goes along with them to let the
    // loader see whether the scene still lives. Each callback lowers the shared counter without
    // looking at the texture; the second one builds the table.
    const std::weak_ptr<const void> owner = std::static_pointer_cast<const void>(shared());
    for (const char* picture : kPictures) {
        engine::TextureCache::shared().loadAsync(
            picture,
            [this, pending](const engine::TexturePtr&) {
                if (--*pending == 0) startTable();
            },
            owner);
    }
}

void GameTableScene::onExit() {
    unscheduleAll();
    engine::Layer::onExit();
}

void GameTableScene::startTable() {
    if (m_pTableLayer != nullptr) return;
    auto layer = GameTableLayer::create(this);
    if (layer == nullptr) {
        doEnterRoomFailed("无法进入游戏桌，请稍候再试...");
        return;
    }
    // Set before the logon, because a failing doLoginIn shows its message over this layer and
    // switches off its tip.
    m_pTableLayer = layer.get();
    addChild(layer, 0);
    if (auto* cover = dynamic_cast<TransitionLayer*>(childByTag(kTagLoadingCover))) cover->hide();
    scheduleUpdate();
    doLoginIn(g_bIsOfflineMode);
    if (!g_bIsOfflineMode) schedule("notes", 30, [this](float) { sendNotes(); });
}

// ---- the transport ----

void GameTableScene::closeSocket() {
    m_bConnected = false;
    g_bIsConnected = false;
    if (m_pSocket == nullptr) return;
    // The sink goes first, so closing cannot call back into the scene. After the move m_pSocket is
    // null, and a second closeSocket stops at the check above.
    m_pSocket->setEventSink(nullptr);
    m_pSocket->close_socket();
    // The socket may be the one calling us: it goes at the next frame.
    m_RetiredSockets.push_back(std::move(m_pSocket));
}

void GameTableScene::doLoginIn(const bool bReconnect) {
    closeSocket();
    // The attempt is counted before anything is tried. With the counter at 5, the next call makes
    // it 6, above kMaxLogonAttempts, and the player is sent back to the lobby.
    if (++m_nLogonAttempts > kMaxLogonAttempts) {
        doEnterRoomFailed("多次连接服务器失败，请检查网络后再试...");
        return;
    }
    const bool bOffline = g_bIsOfflineMode;
    if (Factory())
        m_pSocket = Factory()(bOffline);
    else if (bOffline)
        m_pSocket = std::make_unique<CSingleManager>();
    else
        m_pSocket = std::make_unique<GameSocket>();
    if (m_pSocket == nullptr) {
        doEnterRoomFailed("无法连接服务器，请稍候再试...");
        return;
    }
    // Sink, callback and command list are in place before call_socket, so that nothing arriving
    // early on the connection is missed.
    m_pSocket->setEventSink(this);
    m_pSocket->setConnectCallback(&OnConnected);
    for (const CommandRange& r : kCommands)
        for (uint16_t sub = r.wFirst; sub <= r.wLast; ++sub) m_pSocket->doAddCommand(r.wMain, sub);
    const int port = std::atoi(g_pszPort);
    if (m_pSocket->call_socket(g_pszIP, port) < 0) {
        if (m_pTableLayer != nullptr) m_pTableLayer->doSetGameTableTip(false, -1);
        m_bReconnect = true;
        doEnterRoomFailed("无法连接服务器，请稍候再试...");
        return;
    }
    m_bConnected = true;
    m_nUserID = std::atoi(g_pszUserID);
    m_bReconnect = bReconnect;
    m_pSocket->doLoginIn(g_pszUserID, g_pszUserPassword, m_bReconnect ? 1 : 0);
}

void GameTableScene::update(const float dt) {
    // Parked sockets are freed here, outside their own calls. The offline driver's update may lead
    // to closeSocket, hence the second null check before doAction.
    m_RetiredSockets.clear();
    if (m_pSocket == nullptr) return;
    if (g_bIsOfflineMode) m_pSocket->update(dt);
    if (m_bConnected && m_pSocket != nullptr) m_pSocket->doAction();
}

bool GameTableScene::send(const uint16_t wMain, const uint16_t wSub, const void* const pData,
                          const uint16_t wSize) {
    if (m_pSocket == nullptr) return false;
    return m_pSocket->send_data(wMain, wSub, pData, wSize);
}

void GameTableScene::onSocketBorken() {
    closeSocket();
    if (m_pTableLayer != nullptr) m_pTableLayer->doSetGameTableTip(true, 1205);
    // The retry is a plain logon, not a reconnect, and counts as an attempt in doLoginIn.
    scheduleOnce("relogon", kRelogonDelay, [this](float) { doLoginIn(false); });
}

void GameTableScene::doEnterPrevRoom() {
    closeSocket();
    doLoginIn(false);
}

void GameTableScene::doEnterRoomFailed(const std::string& text) {
    closeSocket();
    // A waiting retry would open a new connection while the player is on the way out. The message
    // lasts two seconds and the scene leaves after three, with code 2000.
    unschedule("relogon");
    showCentreText(text, 2);
    scheduleOnce("leaveFailed", 3, [this](float) { doGoBackToLobbyScene(2000); });
}

void GameTableScene::showCentreText(const std::string& text, const float seconds) {
    // Over the table once it stands, so that a message of the entry (the relief) stays.
    engine::Node* const host =
        m_pTableLayer != nullptr ? static_cast<engine::Node*>(m_pTableLayer) : this;
    AlertLayer* const alert = AlertLayer::show(host, text, ALERT_MESSAGE_BOX);
    if (alert == nullptr) return;
    alert->runAction(
        engine::act::sequence({engine::act::delay(seconds), engine::act::removeSelf()}));
}

void GameTableScene::doGoBackToLobbyScene(const int nCode) {
    // The message may hang on the scene or on the table layer, depending on when showCentreText
    // ran, so both are cleared. unscheduleAll then drops a waiting leaveFailed or relogon, which
    // would otherwise leave twice or log on again.
    removeChildByTag(kTagAlertLayer);
    if (m_pTableLayer != nullptr) m_pTableLayer->removeChildByTag(kTagAlertLayer);
    closeSocket();
    unscheduleAll();
    if (Leave()) {
        Leave()(nCode);
        return;
    }
    engine::Director& director = engine::Director::instance();
    if (g_bIsOfflineMode || m_pLobby == nullptr) {
        director.replaceScene(SingleScene::scene(), LeaveTransition());
        return;
    }
    // The hall opens the screen the table asked for (2010 the shop, ...).
    if (auto* const lobby = dynamic_cast<LobbyScene*>(m_pLobby)) lobby->showWindowType(nCode);
    // Popping happens even when m_pLobby is not a LobbyScene; then no window is chosen.
    director.popScene(LeaveTransition());
}

void GameTableScene::onSDKQuitAccountEvent(int) {
    closeSocket();
    engine::Director::instance().replaceScene(SingleScene::scene(), LeaveTransition());
}

void GameTableScene::onAvatarRequestCompleted(const bool bSuccess, const int nUserId,
                                              unsigned char* const pBytes, const long nLength) {
    // 8 << 20 is 8,388,608 bytes; a picture of exactly that size still passes.
    if (!bSuccess || pBytes == nullptr || nLength <= 0 || nLength > (8 << 20)) return;
    tagRoomUserInfo* const user = findUser(static_cast<uint32_t>(nUserId));
    if (user == nullptr) return;
    const std::string key = "avatar/user" + std::to_string(nUserId);
    if (engine::TextureCache::shared().addFromBytes(
            key, std::vector<uint8_t>(pBytes, pBytes + nLength)) == nullptr)
        return;
    // The key is stored after the texture exists, so a picture that failed to load leaves the
    // user's former key in place.
    user->strAvatarKey = key;
    if (m_pTableLayer != nullptr) m_pTableLayer->updateUserAvatar(user->nUserID, key);
}
