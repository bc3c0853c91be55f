/*
 * Declares the layer that holds one player's view of a three-seat hand and of the arena match
 * around it. Server records come in through the onSub methods, while taps and expired timers come
 * in through the do, onMenu and timeout methods; both sides work on the same members for phase,
 * turn, chairs and cards. Messages speak of chairs and the screen of views, so the own chair has
 * to be known before one can be turned into the other. In the arena, a finished match and a
 * pending hand result are separate flags, because the round-end screen waits while a result is
 * pending.
 */
#pragma once
// The play screen of one table. The table scene hands it every game message
// and the table-related room messages, already read and size-checked; the
// layer keeps what the player sees of the running hand, shows it, and sends
// every decision back through the scene. Seats are in view order: 0 left
// (own chair + 2), 1 own, 2 right (own chair + 1, who acts after the player).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Layer.h"
#include "Game/Cards/IHandCardOwner.h"
#include "Game/Panels/ArenaDialogs.h"
#include "Game/Table/GameResult.h"
#include "Logic/CClientLogic.h"
#include "Network/RoomRecords.h"
#include "Network/TableRoomRecords.h"
#include "Server/CMD_Game.h"
#include "Server/CMD_GameMatch.h"

class BackCardLayer;
class GameRecordLayer;
class GameMissionLayer;
class HandCardLayer;
class OutCardLayer;
class ITableSceneLink;
struct tagRoomUserInfo;
namespace engine {
class Sprite;
class Label;
class DigitLabel;
class MenuItem;
}  // namespace engine

// The one-byte base matches m_cbPhase, which keeps the phase as a plain uint8_t. The enum is
// unscoped, so its values convert to that byte without a cast; going back from the byte to the
// enum needs one.
enum enGamePhase : uint8_t {
    PHASE_IDLE = 0,
    PHASE_DEALING = 1,
    PHASE_CALL_LORD = 2,
    PHASE_ROB_LORD = 3,
    PHASE_BRIGHT_CARD = 4,
    PHASE_PLAYING = 5,
    PHASE_PLAYED = 6,
    PHASE_ENDED = 7,
};

// Deriving from IHandCardOwner lets code that holds just that interface read the trustee mode and
// report chosen cards without depending on this class.
class GameTableLayer : public engine::Layer, public IHandCardOwner {
public:
    static constexpr const char* kLayout = "layout/GameTable.json";
    static constexpr const char* kSpringLayout = "layout/GameSpring.json";
    // The result panel must be added under this tag: the arena code finds it by the tag to see
    // whether a stamina offer can be shown, and removes it by the tag after the player's choice.
    static constexpr int kTagResultLayer = 3002;
    static constexpr int kTagUserInfo = 3006;
    // The three views take 1107, 1108 and 1109, so a new tag must stay out of that span.
    static constexpr int kTagSeatTip = 1107;  // + view index
    static constexpr int kTagTableTip = 1206;
    static constexpr int kTagGuide = -110;
    static constexpr int kTagRedoubleCover = -5001;
    // Divides evenly among the three seats: 51 / 3 = 17 cards each.
    static constexpr int kDealCards = 51;
    static constexpr int kCarActionTag = 702;

    static std::shared_ptr<GameTableLayer> create(ITableSceneLink* pScene);
    GameTableLayer();
    ~GameTableLayer() override;
    const char* kind() const override { return "GameTableLayer"; }
    void onExit() override;

    // ---- seats and room (called by the scene)
    void setTableUserChairID(int nTableID, int32_t nOwnUserID, int nOwnChair);
    void updateUserStatus(const tagRoomUserInfo& info, bool bFlag);
    void updateUserScore(const CMD_GR_UserScore& score);
    // A null pInfo is allowed. The arena code likewise passes null to fillSeat for views 0 and 2
    // before it asks the scene for a new seat.
    void updateLeftStatus(const tagRoomUserInfo* pInfo) { fillSeat(0, pInfo); }
    void updateRightStatus(const tagRoomUserInfo* pInfo) { fillSeat(2, pInfo); }
    void updateUserAvatar(int32_t nUserID, const std::string& strPicture);
    void onSubUpdateDropInfo(const CMD_GR_DropInfo& info);
    void onSubUpdateUserInfo(const CMD_GR_UpdateUserInfo& info);

    // ---- game messages
    void onSubSendCard(const CMD_S_SendCard& rec);
    void onSubBrightCardStart(const CMD_S_BrightCardStart& rec);
    void onSubCallLord(const CMD_S_CallLord& rec);
    void onSubSnagLord(const CMD_S_SnagLord& rec);
    void onSubLordBrightCard(const CMD_S_LordBrightCard& rec, bool bHasHand);
    void onSubOutCardInfo(const CMD_S_OutCardsInfo& rec);
    void onSubOutCard(const CMD_S_OutCard& rec);
    void onSubPassCard(const CMD_S_PassCard& rec);
    void onSubGameEnd(const CMD_S_GameEnd& rec);
    void onSubUserTrust(const CMD_S_UserTrustee& rec);
    void onSubUseTimesCard(const CMD_S_TimesCard& rec);
    void onSubAddMatchScore(const CMD_S_AddMatchScore& rec);
    // The scene record for a status; false when its size does not fit the status.
    bool onSubGameStatus(uint8_t cbStatus, const void* pData, uint16_t wDataSize);
    void onSubUserChat(const CMD_GF_UserChat& chat);
    void onSubGameMessage(const std::string& text);

    // ---- room results read by the layer
    void onSubSendUserGift(uint32_t dwSender, uint32_t dwReceiver, uint32_t dwGiftID,
                           int32_t lCharm);
    void onSubSendGiftFailed(const std::string& text);
    void onSubUserUsePropResult(const CMD_GF_UsePropResult& rec);
    void onSubGetReliefResult(const CMD_GR_ReliefResult& rec);
    // The 3 in the parameter is not enforced by the language, since an array parameter is really a
    // pointer; the caller must supply at least three ints.
    void onRefreshTimesCardCount(bool bOk, const int counts[3], const std::string& message);
    void onRefreshGameUserInfo(bool bOk, int64_t lValue, const std::string& text);

    // ---- the player's actions
    void doUserCallLordEvent(bool bCall);
    void doUserSnagLordEvent(bool bRob);
    void doUserBrightCardEvent(bool bShow);
    void doUserOperateCardEvent(int nAction);
    // The four timeout callbacks take no arguments and return nothing, which is the signature
    // startTimer accepts. Adding a parameter to one of them would stop it from fitting there.
    void onCallLordTimeOutCallback();
    void onSnagLordTimeOutCallback();
    void onBrightCardTimeOutCallback();
    void onOperateCardTimeOutCallback();
    bool isChooseCardCanOut() const;
    void onMenuGameTopIcon(int nTag);
    void onMenuGameStopTrust();
    void onMenuGameQuitGame(int nTag);
    void onMenuGameRedouble();
    void onMenuGameUseRedouble(int nTag);
    void onMenuLordBrightCard();
    void onMenuGameGetGold();
    void onMenuBuyVip();
    // A user sat down for the first time: a VIP's car drives in.
    void onSubUserFirstSitTable(uint32_t dwUserID);
    // The card counter: use one, buy one, its owned count from the room.
    void useRecordTool();
    void buyRecordTool();
    void onSubUpdateRecordCount(uint32_t dwCount);
    GameRecordLayer* recordLayer() const;
    GameMissionLayer* missionLayer() const;
    void onSubGameTaskInfo(const void* pData, uint16_t wDataSize);
    void onSubUpdateGameTask(const CMD_GR_UpdateGameTask& rec);
    void onSubGetTaskPrizeSuccess(const room::tagTaskPrize& prize);
    void onSubGetTaskPrizeFailed(const std::string& text);
    // Gives outside callers the private showAlert with its duration fixed at three seconds.
    void showTableAlert(const std::string& text, engine::Vec2 at) { showAlert(text, at, 3); }
    void doGameUserInfoEvent(bool bOpen, int nViewIndex);
    void onMenuGameUserInfo1(int nGiftID);
    void doGameResultEvent(int nChoice);
    void doShowGameGuideTips(bool bShow);
    void closeChatAndSettings();
    // The chat panel on the scene, opened or closed.
    void doGameChatEvent(bool bOpen);

    // IHandCardOwner
    uint8_t getTrusteeMode() const override { return m_cbTrusteeMode; }
    void doUserChooseCard() override;
    // The array carries no length of its own, so cbCount alone says how many bytes of cbCards may
    // be read.
    void doChooseCardEnd(const uint8_t cbCards[], uint8_t cbCount) override;

    // ---- the arena
    void onSubUserMatchInfo(const CMD_GR_UserMatchInfo& rec);
    // Stores the final figures in the hall's data and sets m_bMatchFinished. The round-end screen
    // opens at once only if no hand result is pending; otherwise a later step has to open it with
    // doShowArenaOverScene.
    void onSubFinishMatch(const CMD_GR_FinishMatch& rec);
    void onSubSignUpMatchSuccessed(const CMD_GR_SignUpMatchSuccessed& rec);
    void onSubSignUpMatchFailed(const std::string& text);
    void onSubShowAddStamina(const CMD_GR_ShowAddStamina& rec);
    void onSubAddStaminaSuccessed(const CMD_GR_AddStaminaSuccessed& rec);
    void onSubAddStaminaFailed(const std::string& text);
    void setGameTableStamina();
    // Takes one point from the shared arena state straight away and lets the picture follow, so
    // the count is already lower while the icon is still breaking.
    void reduceGameTableStamina();
    void doShowAddStaminaScene();
    void doShowArenaOverScene();
    // Choice 1 finishes the match and choice 2 asks to buy stamina. Any other value sends nothing,
    // though the result panel is still removed and the table reset.
    void onArenaAddStaminaBtnClickCallback(int nChoice);
    // Choice 1 goes back to the lobby and choice 2 looks for another seat; other values just
    // remove the result panel.
    void onArenaRoundEndBtnClickCallback(int nChoice);
    void onMenuShowArenaScoreRule();
    bool isMatchFinished() const { return m_bMatchFinished; }
    bool isResultPending() const { return m_bResultPending; }
    const ArenaAddStaminaData& staminaOffer() const { return m_StaminaOffer; }

    // ---- state and reset
    void resetAllData(bool bFull);
    void resetInterface();
    void doSetRoomFeature();
    // The default nChair, 0xFFFF, is the same value the chair members hold before a chair is set,
    // so it stands for no particular chair.
    void doSetGameTableTip(bool bShow, int nTipID, int nChair = 0xFFFF, bool bAutoHide = false);
    void doSetGameUserTips(bool bShow, int nTipID, int nChair, bool bAutoHide);
    // Runs the hall's rolling notices and broadcasts across the top, one after another.
    void startRollTipsText();

    uint8_t getGamePhase() const { return m_cbPhase; }
    uint16_t getCurrentUser() const { return m_wCurrentUser; }
    int getOwnChair() const { return m_nOwnChair; }
    int getLordChair() const { return m_nLordChair; }
    uint8_t getWildCard() const { return m_cbWildCard; }
    uint8_t getTurnCount() const { return m_cbTurnCount; }
    // Points into the layer's own array, so it is valid only as long as the layer lives and its
    // contents change with the hand. Read no more than getOwnHandCount() entries, and copy them if
    // they must outlast the next change.
    const uint8_t* getOwnHand() const { return m_cbOwnHand; }
    uint8_t getOwnHandCount() const;
    uint8_t getHandCount(int nChair) const;
    const tagOutCardResult& getLastHint() const { return m_LastHint; }
    int getTimesCardValue() const { return m_nTimesCard; }
    int getMatchScore() const { return m_nMatchScore; }
    const tagGameResult& getEndRecord() const { return m_EndRecord; }
    // With own chair 1, view 2 is chair 2 and view 0 is chair (1 + 2) mod 3 = 0. With own chair 2,
    // view 2 wraps round to chair 0 and view 0 is chair 1. chairOf goes the other way.
    int viewOf(int nChair) const;
    int chairOf(int nView) const;
    HandCardLayer* handLayer() const { return m_pHand; }
    // nView must be 0, 1 or 2, because it indexes a three-element array directly.
    OutCardLayer* outLayer(int nView) const { return m_pOut[static_cast<size_t>(nView)]; }
    BackCardLayer* backLayer() const { return m_pBack; }
    engine::Node* root() const { return m_pRoot; }
    // A named node of the layout.
    engine::Node* node(const std::string& name) const;

    // Looks of a decision button: 0 normal, 1 pressed, 2 disabled.
    void setSpriteMenuStatus(engine::Node* pButton, int nStatus);
    bool isSpriteMenuEnable(const engine::Node* pButton) const;
    engine::Node* decisionButton(int nTag) const;
    // The enabled decision button under a design point, in the panel order.
    engine::Node* decisionButtonAt(engine::Vec2 world) const;

private:
    bool build();
    void bindTouches();
    void fillSeat(int nView, const tagRoomUserInfo* pInfo);
    void showClock(int nView, int nSeconds);
    void hideClocks();
    void doSetUserSurplusCard(int nChair);
    void setMultipleLabel(uint32_t dwMultiple);
    void setBaseLabel(int32_t lCell);
    void doPalyTotalMultiAnimation(uint32_t dwTotal, int nStep);
    void doShowBackMultiAnimation(int nMultiple);
    void showPanel(const char* pszPanel, bool bShow);
    bool isPanelVisible(const char* pszPanel) const;
    // The key names the timer, and stopTimer needs the same key to end it. pfn must be a member of
    // this class without parameters.
    void startTimer(const char* pszKey, int nSeconds, void (GameTableLayer::*pfn)());
    void stopTimer(const char* pszKey);
    void stopDecisionTimers();
    void finishDealing();
    void stopDealing();
    void dealOneCard();
    void startWildReveal();
    void finishWildReveal();
    void showOperatePanel(bool bLead, bool bPassEnabled, int nSeconds);
    void searchAgainstTurn();
    void showHandAfterAction();
    void drawOwnHand(bool bLowered);
    void drawLordViewer();
    void refreshRecord();
    void playCardEffect(uint8_t cbType, int nChair);
    void playSpringEffect();
    void tenseMusic();
    void playVoice(int nChair, const std::string& name);
    uint8_t genderOfChair(int nChair) const;
    void showAlert(const std::string& text, engine::Vec2 at, float seconds);
    void showEndPanel();
    void showRemainingCards();
    void leadSmallest();
    void sendPass();
    void endTrustee();

    // A plain pointer that does not keep the scene alive. It can be null, so the arena code tests
    // it before each call.
    ITableSceneLink* m_pScene = nullptr;
    engine::Node* m_pRoot = nullptr;
    // These child pointers own nothing. They must not be used once the node they point to has left
    // the layer.
    HandCardLayer* m_pHand = nullptr;
    std::array<OutCardLayer*, 3> m_pOut{};
    BackCardLayer* m_pBack = nullptr;
    engine::Node* m_pTouchCatcher = nullptr;

    // seats
    int m_nTableID = 0xFFFF;
    // Indexed by view, not by chair, so a chair number from a message has to go through viewOf
    // first.
    int32_t m_nUserID[3] = {0, 0, 0};  // by view
    uint8_t m_cbGender[3] = {0, 0, 0};
    // 0xFFFF rather than -1 marks an unset chair, because m_wCurrentUser is 16 bits wide. Its
    // 0xFFFF widens to 65535, which equals the value here but would not equal an int of -1.
    int m_nOwnChair = 0xFFFF;
    int m_nRightChair = 0xFFFF;
    int m_nLeftChair = 0xFFFF;
    std::string m_strAvatar[3];

    // hand state
    uint16_t m_wCurrentUser = 0xFFFF;
    uint8_t m_cbPhase = PHASE_IDLE;
    uint8_t m_cbTrusteeMode = TRUST_NONE;
    int m_nTimesCard = 0;
    int m_nDealCounter = 0;
    uint8_t m_cbWildCard = 0;
    int m_nLordChair = 0xFFFF;
    int m_nLastOutUser = 0xFFFF;
    uint8_t m_cbTurnType = 0;
    uint8_t m_cbTurnCount = 0;
    uint8_t m_cbTurnCards[LAND_MAX_COUNT] = {};
    uint8_t m_cbPlayedCounts[LAND_RANK_COUNT] = {};
    uint8_t m_cbBottomCards[LAND_BACK_COUNT] = {};
    uint8_t m_cbHandCounts[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbShownCounts[LAND_PLAYER_COUNT] = {};  // counts shown while dealing, by view
    uint8_t m_cbOwnHand[LAND_MAX_COUNT] = {};
    uint8_t m_cbLordShownCount = 0;
    uint8_t m_cbLordShownCards[LAND_MAX_COUNT] = {};
    int m_nRevealIndex = 0;
    uint8_t m_cbRevealList[15] = {};
    tagOutCardResult m_LastHint{};
    int m_nMatchScore = 0;
    int m_nColourEggs = 0;
    int m_nVouchers = 0;
    tagGameResult m_EndRecord{};
    CClientLogic m_Logic;
    // A factor, so it starts at 1, which leaves the stake unchanged; 0 would wipe out any product.
    uint32_t m_dwMultiple = 1;
    uint32_t m_dwPendingMultiple = 1;

    // arena
    bool m_bResultPending = false;
    // Set by onSubFinishMatch. While it is set, a stamina offer that arrives is stored but its
    // dialog is not opened.
    bool m_bMatchFinished = false;
    // Kept as a member because the offer may arrive before the result panel is ready. The dialog
    // is built from this copy, and staminaOffer() lets other code look at it.
    ArenaAddStaminaData m_StaminaOffer{};
    void tickArenaTime();

    // input
    engine::Node* m_pPressed = nullptr;
    int m_nPressedTag = -1;
    int m_nInspectedChair = 0xFFFF;
};
