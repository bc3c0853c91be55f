#pragma once
// The hall: the scene the player reaches after login, and the receiver of
// every hall web answer. Its child LobbyLayer (tag 10003) is what the player
// sees. From here the player picks a room group and a room (or quick start),
// and the lobby asks the web service for a room server, checks the player's
// gold against the room's limits, grants the bankruptcy relief when the
// service offers it and pushes the table scene, which pops back here. It opens
// the shop and the hall's other screens (LobbyWindows), refreshes the hall
// data when it is created, when it comes back on screen and every 30 s
// ("getnote"), and shows the service's notes and payment results.
//
// Every waiting cover it lays ends: its answer takes it away, a failed
// transfer replaces it with the network message, and an answer that never
// comes times the cover out with the same message.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Geometry.h"
#include "Engine/Layer.h"
#include "Global/BaseScene.h"
#include "Global/CURLRequestDelegate.h"
#include "Global/IHostAvatarSink.h"
#include "Global/ILobbyScriptSink.h"
#include "Hall/Lobby/LobbyWindows.h"

class LobbyLayer;
class QuestionScene;
class ShopScene;
struct PaymentReply;
struct ServerAddressAnswer;
struct ShopPropInfo;

class LobbyScene : public engine::Layer,
                   public BaseScene,
                   public CURLRequestDelegate,
                   public IHostAvatarSink,
                   public ILobbyScriptSink {
public:
    static constexpr int kTagLobbyLayer = 10003;
    static constexpr float kNoteInterval = 30;
    static constexpr float kArenaTickInterval = 1;
    static constexpr int64_t kArenaRankRefreshSeconds = 180;
    static constexpr float kTipSeconds = 3;
    static constexpr float kMessageSeconds = 3;
    static constexpr engine::Vec2 kTipAt{640, 400};
    static constexpr engine::Vec2 kShopTipAt{640, 645};
    static constexpr engine::Vec2 kPaymentTipAt{640, 655};
    static constexpr const char* kNetworkFailed = "无法连接网络，请稍后再试...";
    static constexpr const char* kQuestionTitle = "温馨提示";
    static constexpr const char* kNoGoldText =
        "亲，您的金币不足，无法继续游戏！马上购买金币，再战300回合？";
    static constexpr const char* kTooRichText =
        "亲，您的金币太多了，咱们去高级场挑战高手吧！悄悄告诉您，如果是会员小K可以给你开后门哦！";
    static constexpr const char* kFriendsClosed = "该功能暂未开放！";
    static constexpr const char* kPaySucceeded = "支付成功！";
    static constexpr const char* kPayNotDone = "支付未完成";
    static constexpr int kGroupArena = 3;
    // Room status (g_nCurrentRoomStatus).
    enum : int {
        STATUS_NONE = -1,
        STATUS_ROOMS1 = 1,
        STATUS_ROOMS2 = 2,
        STATUS_ARENA = 3,
        STATUS_ASK_ROOMS1 = 5,
        STATUS_ASK_ROOMS2 = 6,
        STATUS_ASK_ARENA = 7,
    };
    // No-gold questions.
    enum : int { NOGOLD_BUY = 1, NOGOLD_RELIEF_WAIT = 2, NOGOLD_TOO_RICH = 3 };

    // The scene (tag 10003) holding a new lobby; the login scene hands over
    // its answer's login flag.
    static engine::NodePtr scene(int nLoginFlag = 0);
    static std::shared_ptr<LobbyScene> create(int nLoginFlag = 0);
    LobbyScene();
    ~LobbyScene() override;
    const char* kind() const override { return "LobbyScene"; }
    void onEnter() override;
    void onExit() override;

    // Where leaving the hall goes; tests set it. Without one: the login scene.
    using SceneFactory = std::function<engine::NodePtr()>;
    static void setLoginSceneFactory(SceneFactory factory);

    LobbyLayer* lobbyLayer() const { return m_pLobbyLayer; }
    int loginFlag() const { return m_nLoginFlag; }

    // ---- senders (the hall's screens send through these)
    void sendGetSelfUserInfoMsg();
    void sendGetSignInfoMsg();
    void sendUserSignInMsg();
    void sendGetBroadcastMsg();  // "get_notice"
    void sendGetRollTipsMsg();   // "get_tips"
    void sendCheckGiftBagRequest();
    void sendGetGiftBag();
    void sendBuyGiftBag(int nId);
    void sendGetGameNoteMsg();
    void sendGetTreasureMsg();
    void sendGetVipInfoRequest();
    void sendGetTaskInfoMsg();
    void sendRefreshTaskMsg(int nType, int nId);
    void sendGetTaskPrizeMsg(int nType, int nId);
    // Mine: the player's own draws, else the winners.
    void sendGetLotteryInfoMsg(bool bMine);
    void sendUserLotteryDrawMsg(int nCount);
    void sendGetRankingListMsg(int nType, int nPeriod, int nKind, int nRunning, int nMatch);
    void sendGetRankListRequest(int nType);
    void sendCheckRankingAwardMsg(int nType, int nPeriod, int nKind);
    void sendGetRankingAwardMsg(int nId, const std::string& phone, const std::string& address);
    void sendFeedbackMsg(const std::string& contact, const std::string& text);
    void sendExchangdeCodeMsg(const std::string& code);
    void sendExchangeCostMsg(int nCost, const std::string& phone);
    void sendExchangeGoldMsg(int nGold, int nPiece);
    void sendGetExchangeListRequest(int nPropId);
    void sendExchangeGoodsRequest(int nId, const std::string& phone, const std::string& address);
    void sendGetExchangeRecordRequest();
    void sendGetMyEmailListRequest(int nLastId);
    void sendUpdateEmailStatusRequest(int nId, int nType);
    void sendGetEmailAttachRequest(int nId);
    void sendGetActivityProgressRequest(int nId);
    void sendGetPropRequest();
    void sendUsePropRequest(int nId);
    void sendDiscardPropRequest(int nId);
    // The diamond purchases of the shop and the payment tip.
    void sendBuyPropByDiamondRequest(int nId);
    void sendChangeSelfAvatarMsg(int nFaceId);
    void sendChangeSelfInfoMsg(int nGender, const std::string& nickname, const std::string& phone);
    void sendChangeSafeRequest(const std::string& newPassword, const std::string& email,
                               const std::string& phone);
    void sendGetUserInfoRequest(int nUserId);
    void sendViewPhoneRequest(int nUserId);
    // These lay the waiting cover first.
    void sendQuickStartGameMsg(int nKind);
    void sendGetServerListMsg(int nKind);
    void sendGetMatchServerListMsg();
    void sendGetRunningMatchRequest();
    void sendJoinMatchRequest(int nMatchId);
    void sendFinishMatchRequest(int nMatchId);
    void sendContinueMatchRequest(int nMatchId);
    void getServerTime();
    void getNotificationClientConfig();

    // ---- the hall's actions
    // Room i (0 to 3) of the shown group; -1 is quick start.
    void doChooseBestRoom(int nIndex);
    void doGoBackToLoginScene();
    // Removes the cover and shows a tip at the position for 3 s.
    void showErrorInfo(const std::string& text, engine::Vec2 position);
    void showTip(const std::string& text, engine::Vec2 position, float seconds);
    // The table asks for a screen when the player comes back: 2010 the shop,
    // 2013 the lottery, 2014 the exchange shop; others open nothing.
    void showWindowType(int nTag);
    // The payment flow with the lobby as its listener.
    void doBuyPropByMoneyEvent(const std::string& group, const std::string& item, int nExtra);
    // "Buy gold" of the no-gold questions, by the current room type.
    void doBuyGoldForRoom();
    // The recharge button: the VIP gold for a VIP, the plain gold otherwise.
    void doRecharge();
    void doShowNoGoldTips(int nKind, const std::string& text = {});
    void onBackKey();

    // ---- sub-screens
    // Opens (or finds) the screen; null when it has no opener yet (the player
    // is told) or its opener built nothing.
    engine::Node* openWindow(int nTag, const LobbyWindowArgs& args = {});
    // The open screen of that tag (or name); null when it is closed.
    engine::Node* findWindow(int nTag) const;
    // True while one of the lobby's sub-screens is open.
    bool isAnyWindowOpen() const;
    // Opens the shop (at its VIP tab when asked); the open one when there is one.
    ShopScene* openShop(bool bVipTab);
    ShopScene* shop() const;
    // The arena entrance of arena room i (0 to 3) of the list.
    void doOpenArenaEntrance(int nIndex);
    // The arena tip's choice: 1 give up ("finish_match"), 2 continue.
    void onArenaTipsChoice(int nChoice);
    // The round-end screen's choice: 2 plays the match again ("join_match").
    void onArenaRoundEndChoice(int nChoice);

    // ---- waiting cover (tag -5000 on the lobby)
    void addWaitingCover(const std::string& action);
    bool removeWaitingCover();
    bool hasWaitingCover() const;
    // The action whose answer the cover waits for ("" when none).
    const std::string& coverAction() const { return m_strCoverAction; }

    // ---- from the payment flow and the host
    void onPaymentTipLayerEvent(engine::Node* listener, const PaymentReply* reply);
    void onEventPaymentResult(int nKindA, int nKindB, int nStatus, const char* pszResult) override;
    void onSDKQuitAccountEvent(int nValue) override;
    void onAvatarRequestCompleted(bool bSuccess, int nUserId, unsigned char* pBytes,
                                  long nLength) override;
    void OnUploadAvatarSuccess(int nVersion) override;

    // ---- what the scripts ask (LuaInteractionManager)
    engine::Node* lobbyNode() override { return this; }
    void openShop() override { openShop(false); }
    void quickStartGame() override { doChooseBestRoom(-1); }
    void requestSelfInfo() override { sendGetSelfUserInfoMsg(); }
    void redrawUserHead() override;
    void buyWithDiamonds(int nItemId) override;
    void requestGiftBag() override;
    // A tip for 3 s.
    void showTip(const std::string& text, engine::Vec2 position) override {
        showTip(text, position, kTipSeconds);
    }

    // The notes shown since the lobby was made.
    int noteCount() const { return m_nNotesShown; }

protected:
    void onWebAnswer(const WebAnswer& answer) override;
    void onWebFailure(const WebFailure& failure) override;
    void onWebUnreadable(const std::string& action) override;

private:
    bool build(int nLoginFlag);
    void doFirstEnter();
    void doEnterRefresh();
    void seedTreasureFromLogin();
    void scheduleNotes();
    void tickArena();
    void forEachWindow(const std::function<void(ILobbyWindow&)>& fn);
    void forwardAnswer(const WebAnswer& answer);
    void forwardFailure(const std::string& action);
    void treasureChanged();
    // The network message box over a dim cover, both gone 3 s later.
    void showNetworkFailure();
    bool isCoverAction(const std::string& action) const;
    // An answer that would enter a table after its cover timed out is dropped:
    // the player has been told it failed.
    static bool entersTable(const std::string& action);

    // ---- answers (LobbySceneAnswers.cpp)
    void onSelfInfoAnswer(const WebAnswer& answer);
    void onTreasureAnswer(const WebAnswer& answer);
    void onNoteAnswer(const WebAnswer& answer);
    void onServerTimeAnswer(const WebAnswer& answer);
    void onNotificationConfigAnswer(const WebAnswer& answer);
    void onTaskInfoAnswer(const WebAnswer& answer);
    void onGiftBagAnswer(const WebAnswer& answer);
    void onDiamondBuyAnswer(const WebAnswer& answer);
    void onSignInAnswer(const WebAnswer& answer);
    void callScriptWithAnswer(const char* pszGlobal, const WebAnswer& answer);

    // ---- rooms (LobbySceneRooms.cpp)
    void onServerListAnswer(const WebAnswer& answer);
    void onMatchListAnswer(const WebAnswer& answer);
    void onRoomServerAnswer(const WebAnswer& answer);
    void onJoinMatchAnswer(const WebAnswer& answer);
    void onRunningMatchAnswer(const WebAnswer& answer);
    void onFinishMatchAnswer(const WebAnswer& answer);
    // The gold, relief and enough-coins rules of a server answer; true when
    // the table was entered.
    bool enterRoomServer(const ServerAddressAnswer& address, bool bTableForArena);
    void pushTable(int nRelief, int nReliefCount, int nMaxReliefCount);
    void onNoGoldAnswer(QuestionScene* dialog, int nAnswer);
    void onTooRichAnswer(QuestionScene* dialog, int nAnswer);
    std::string reliefWaitText(int nSeconds) const;

    LobbyLayer* m_pLobbyLayer = nullptr;
    int m_nLoginFlag = 0;
    bool m_bEnteredOnce = false;
    std::string m_strCoverAction;
    std::set<std::string> m_abandoned;
    int m_nArenaEntranceMatchID = 0;
    int m_nNotesShown = 0;
};
