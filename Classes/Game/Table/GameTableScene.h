/*
 * Runs one visit to a card table from loading to leaving. Entering loads the pictures, which leads
 * to building the table layer and then logging on; from there each frame pumps the socket, whose
 * messages come in through onSocketEvent, while the layer's decisions go out through the
 * ITableSceneLink methods. The connection state is shared by doLoginIn, closeSocket and update, so
 * opening and closing must go through the first two. A logon that fails shows a timed message and
 * then ends in doGoBackToLobbyScene, which closes the socket before the scene changes.
 */
#pragma once
// The scene of the card table. It owns the connection (a GameSocket online,
// the single-game driver offline), logs on, keeps the room's users and the
// seats of its tables, hands the game messages to the table layer and sends
// the player's decisions. It is the socket's event sink.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Layer.h"
#include "Game/Table/ITableSceneLink.h"
#include "Game/Table/TableInfo.h"
#include "Global/BaseLayer.h"
#include "Global/BaseScene.h"
#include "Global/CURLRequestDelegate.h"

class GameSocket;
class GameTableLayer;
struct PaymentReply;

class GameTableScene : public engine::Layer,
                       public BaseScene,
                       public BaseLayer,
                       public CURLRequestDelegate,
                       public ITableSceneLink {
public:
    static constexpr int kTableCount = 300;
    static constexpr int kMaxLogonAttempts = 5;
    static constexpr float kNextRoomSeconds = 30;
    static constexpr float kReadyDelay = 1.5f;
    // Seconds between a broken connection and the logon that follows it.
    static constexpr float kRelogonDelay = 3;

    // Makes the transport: offline the single-game driver, online a TCP socket.
    using SocketFactory = std::function<std::unique_ptr<GameSocket>(bool bOffline)>;

    // The container scene (tag 10004) with the table scene in it.
    static engine::NodePtr scene(int nReliefAmount = 0, int nReliefCount = 0, int nUnused = 0,
                                 engine::Node* pLobby = nullptr);
    // The scene must live in a shared_ptr, because onEnter calls shared() to get an owner for its
    // picture loads.
    static std::shared_ptr<GameTableScene> create();
    GameTableScene();
    ~GameTableScene() override;
    const char* kind() const override { return "GameTableScene"; }
    void onEnter() override;
    void onExit() override;

    // Tests and tools hand in their own transport.
    static void setSocketFactory(SocketFactory factory);

    // ---- connection
    void doLoginIn(bool bReconnect);
    void doEnterPrevRoom();
    void doEnterRoomFailed(const std::string& text);
    void closeSocket();
    // Null before the first logon and after closeSocket. Don't keep the pointer across frames: a
    // closed socket is freed at the next update.
    GameSocket* socket() const { return m_pSocket.get(); }
    // Turns true when call_socket does not fail, whereas g_bIsConnected waits for the connect
    // callback.
    bool isConnected() const { return m_bConnected; }

    // BaseLayer (the socket's sink)
    void onSocketBorken() override;
    bool onSocketEvent(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pRawPacket,
                       const void* pData, uint16_t wDataSize) override;

    // ITableSceneLink
    void sendReadyMsg() override;
    void sendStandupMsg() override;
    void sendCallLordMsg(uint8_t cbFlag) override;
    void sendSnagLordMsg(uint8_t cbFlag) override;
    void sendBrightCardMsg(uint8_t cbFlag) override;
    void sendOutCardMsg(const uint8_t cbCards[], uint8_t cbCount, uint8_t cbKind) override;
    void sendPassCardMsg() override;
    void sendUserTrustMsg(bool bOn) override;
    void sendUserChatMsg(const char* pszText, uint32_t dwTargetUserID) override;
    void sendUseGameReocrdMsg() override;
    void sendUseTimesCardMsg(uint32_t dwPropID) override;
    void sendUseStopLostCardMsg() override {}
    void sendUserGift(uint16_t wGiftID, uint32_t dwReceiver) override;
    void sendGetTimeCardCountMsg() override;
    void sendGetUserInfoMsg(uint32_t dwUserID) override;
    void sendGetUserAvatar(uint32_t dwUserID) override;
    void doAutoSit(uint16_t wTableID) override;
    void setReconnectFlag(bool bReconnect) override { m_bReconnect = bReconnect; }
    void doGoBackToLobbyScene(int nCode) override;
    void doBuyPropByMoneyEvent(const char* pszCategory, const char* pszItem, int nCount,
                               bool bTablePayment) override;
    const tagRoomUserInfo* findUser(uint32_t dwUserID) const override;
    tagRoomUserInfo* findUser(uint32_t dwUserID) override;

    void sendAddStaminaMsg() override;
    void sendFinishMatchMsg() override;
    void sendGetTaskPrize(uint16_t wKind, uint32_t dwID) override;
    void sendGetUserGold(uint32_t dwUserID);
    void sendGetUserVipStatus(uint32_t dwUserID);

    // BaseScene
    void onEventPaymentResult(int nKindA, int nKindB, int nStatus, const char* pszResult) override;
    void onAvatarRequestCompleted(bool bSuccess, int nUserId, unsigned char* pBytes,
                                  long nLength) override;
    // CURLRequestDelegate
    void onHttpRequestCompleted(engine::HttpClient* pClient,
                                const engine::HttpResponse& response) override;
    // The payment tip's answer.
    void onPaymentTipLayerEvent(engine::Node* pSender, const PaymentReply* pReply);
    void onSDKQuitAccountEvent(int nValue) override;

    // ---- state
    GameTableLayer* tableLayer() const { return m_pTableLayer; }
    int32_t userID() const { return m_nUserID; }
    uint16_t tableID() const { return m_wTableID; }
    uint16_t chairID() const { return m_wChairID; }
    uint8_t gameStatus() const { return m_cbGameStatus; }
    // There is no range check: index must be below kTableCount, 300.
    const TableInfo& tableInfo(size_t index) const { return m_TableInfo[index]; }
    size_t userCount() const { return m_Users.size(); }
    bool isNextRoomTimerRunning() const;
    bool isCanEnterNextRoom() const;
    int logonAttempts() const { return m_nLogonAttempts; }
    // Where leaving goes: the lobby pops, offline the room choice replaces.
    using LeaveHandler = std::function<void(int nCode)>;
    // The handler is static, so it outlives a scene and holds for later ones. Once set, it takes
    // over after the socket is closed and the timers are dropped; an empty one brings back the
    // built-in path.
    static void setLeaveHandler(LeaveHandler fn);

private:
    // Called when the last picture is in; a second call returns at once because the layer exists.
    void startTable();
    void update(float dt) override;
    bool onLogonMessage(uint16_t wSub, const void* pData, uint16_t wSize);
    bool onUserMessage(uint16_t wSub, const void* pData, uint16_t wSize);
    bool onGameMessage(uint16_t wSub, const void* pData, uint16_t wSize);
    bool onFrameMessage(uint16_t wSub, const void* pData, uint16_t wSize);
    bool onPresentMessage(uint16_t wSub, const void* pData, uint16_t wSize);
    bool onMatchMessage(uint16_t wSub, const void* pData, uint16_t wSize);
    bool onUserCome(const void* pData, uint16_t wSize);
    bool onUserStatus(const void* pData, uint16_t wSize);
    void onSystemText(const void* pData, uint16_t wSize, bool bFrame);
    void sendGameInfo();
    void clearUsers();
    void showUsersAtTable();
    TableInfo* table(uint16_t wTableID);
    void leaveAllTables(int32_t nUserID);
    // Server text to UTF-8 (online texts are GBK; offline ones are UTF-8 already).
    std::string fromServer(const char* pszText) const;
    // Gives false without a socket, otherwise the socket's own result. It does not look at
    // m_bConnected.
    bool send(uint16_t wMain, uint16_t wSub, const void* pData = nullptr, uint16_t wSize = 0);
    void showCentreText(const std::string& text, float seconds);
    void showWaiting();
    void askServerAddress();
    void sendNotes();

    // Null while no connection is held; closeSocket moves the object out rather than destroying
    // it.
    std::unique_ptr<GameSocket> m_pSocket;
    std::vector<std::unique_ptr<GameSocket>> m_RetiredSockets;  // freed at the next frame
    // Owned as a child of this scene, so it is not deleted here; null until startTable has built
    // it.
    GameTableLayer* m_pTableLayer = nullptr;
    // Not owned. When null, leaving replaces the scene with SingleScene instead of popping back to
    // the hall.
    engine::Node* m_pLobby = nullptr;
    uint8_t m_cbGameStatus = 0;
    bool m_bConnected = false;
    // Stays -1 until a doLoginIn gets past call_socket.
    int32_t m_nUserID = -1;
    uint16_t m_wTableID = 0xFFFF;
    uint16_t m_wChairID = 0xFFFF;
    // Sized in the constructor to kTableCount; entry i starts with nTableID i.
    std::vector<TableInfo> m_TableInfo;
    // The map owns its users, so erasing an entry ends each pointer to that user.
    std::map<int32_t, std::unique_ptr<tagRoomUserInfo>> m_Users;
    bool m_bReconnect = false;
    bool m_bBuying = false;
    // Raised by each doLoginIn and compared with kMaxLogonAttempts.
    int m_nLogonAttempts = 0;
    // Guards onEnter, which the engine may run again for a scene that comes back on top.
    bool m_bStarted = false;
};
