#pragma once
// The game rules of one table: the deal, calling and snagging the landlord,
// showing cards, play with its time-outs, trustee and off-line handling, props,
// and the end of the hand with its settlement. The table frame owns it, passes
// it the players' game messages, its timers and the users' actions; it reaches
// the rest of the service only through ITableFrame. One object serves one table
// for many hands.

#include "Network/RoomCommands.h"
#include "Server/CMD_Game.h"
#include "Server/CServerLogic.h"
#include "Server/ITableFrame.h"
#include "Server/ITableFrameSink.h"
#include "Server/ITableUserAction.h"

// Result flag of a chair that left the game.
inline constexpr uint8_t GAME_RESULT_FLEE = 0x04;
// Bit of tagServerUserData::dwExtraValue that hides the winner mark.
inline constexpr uint32_t USER_EXTRA_NO_WINNER_MARK = 0x02;

// Props the table knows.
inline constexpr uint32_t PROP_TIMES_CARD_2 = 295;
inline constexpr uint32_t PROP_TIMES_CARD_4 = 296;
inline constexpr uint32_t PROP_TIMES_CARD_8 = 297;
// The card counter (PROP_CARD_COUNTER) and the gifts (GIFT_EGG, GIFT_FLOWER) are the room's.

// Task ids of the table.
inline constexpr uint8_t TASK_KIND_GAME = 1;
inline constexpr uint32_t TASK_WIN_GAME = 7;
inline constexpr uint32_t TASK_PLAY_GAME = 8;

// The classic room: no wild card, a smaller lock.
inline constexpr uint16_t ROOM_NUMBER_CLASSIC = 102;

class CTableFrameSink : public ITableFrameSink, public ITableUserAction {
public:
    CTableFrameSink();
    CTableFrameSink(const CTableFrameSink&) = delete;
    CTableFrameSink& operator=(const CTableFrameSink&) = delete;
    virtual ~CTableFrameSink();

    // Class-wide room configuration: [0], [1] bound the natural bombs of a deal,
    // [2] is the room multiple.
    static uint8_t m_RoomConfig[3];
    // Chance in percent of a prepared deal.
    static uint8_t m_cbUsePaiKuProbability;
    // Once when the service starts; always succeeds.
    static bool ReadServerConfig(const tagGameServiceOption* pGameServiceOption);

    // IUnknownEx
    void Release() override;
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    // ITableFrameSink
    bool InitTableFrameSink(IUnknownEx* pIUnknownEx) override;
    void RepositTableFrameSink() override;
    uint8_t GetGameStartMode() override { return START_WHEN_FULL; }
    bool IsUserPlaying(uint16_t) override { return true; }
    int64_t GetGameLockGold(IServerUserItem* pIServerUserItem) override;
    bool OnEventGameStart() override;
    bool OnEventGameEnd(uint16_t wChairID, IServerUserItem* pIServerUserItem,
                        uint8_t cbReason) override;
    bool SendGameScene(uint16_t wChairID, IServerUserItem* pIServerUserItem, uint8_t cbGameStatus,
                       bool bSendSecret) override;
    bool OnTimerMessage(uint16_t wTimerID, uint32_t dwBindParameter) override;
    bool OnGameMessage(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                       IServerUserItem* pIServerUserItem) override;
    bool OnFrameMessage(uint16_t, const void*, uint16_t, IServerUserItem*) override {
        return false;
    }
    bool IsUsePropEnable(IServerUserItem* pIServerUserItem, uint32_t dwPropID, uint32_t dwCount,
                         IServerUserItem* pITargetUserItem) const override;
    bool OnEventUsePropSuccessed(IServerUserItem* pIServerUserItem, uint32_t dwPropID,
                                 uint32_t dwCount, IServerUserItem* pITargetUserItem) override;
    bool IsTaskCompleted(uint16_t, uint8_t, uint32_t, uint32_t&) override { return true; }

    // ITableUserAction
    bool OnActionUserOffLine(uint16_t wChairID, IServerUserItem* pIServerUserItem) override;
    bool OnActionUserReConnect(uint16_t wChairID, IServerUserItem* pIServerUserItem) override;
    bool OnActionUserSitDown(uint16_t, IServerUserItem*, bool) override { return true; }
    bool OnActionUserStandUp(uint16_t, IServerUserItem*, bool) override { return true; }
    bool OnActionUserReady(uint16_t, IServerUserItem*, const void*, uint16_t) override {
        return true;
    }

    // Total multiple of a chair (what every record carries for its receiver).
    uint32_t GetTotalMultiple(uint16_t wChairID) const;

    // Read-only view of the hand for tests and tools.
    uint8_t GetHandCount(uint16_t wChairID) const;
    const uint8_t* GetHandCard(uint16_t wChairID) const;
    const uint8_t* GetBackCard() const { return m_cbBackCard; }
    uint8_t GetPlayedCount(uint16_t wChairID) const;
    const uint8_t* GetPlayedCard(uint16_t wChairID) const;
    const uint8_t* GetOutCardsPerRank() const { return m_cbOutCardsInfo; }
    uint8_t GetTurnCardCount() const { return m_cbTurnCardCount; }
    uint8_t GetTurnCardType() const { return m_cbTurnCardType; }
    const uint8_t* GetTurnCardData() const { return m_cbTurnCardData; }
    uint16_t GetTurnWiner() const { return m_wTurnWiner; }
    uint16_t GetLandUser() const { return m_wLandUser; }
    uint16_t GetCurrentUser() const { return m_wCurrentUser; }
    uint8_t GetLaiZiCard() const { return m_cbLaiZiCard; }
    uint8_t GetTrustee(uint16_t wChairID) const;
    uint8_t GetTimeOutCount(uint16_t wChairID) const;
    uint8_t GetTimesValue(uint16_t wChairID) const;
    uint8_t GetSnagMultiple() const { return m_cbSnagMultiple; }
    const CServerLogic& GetGameLogic() const { return m_GameLogic; }

private:
    void ResetAllData(bool bFull);
    void KillAllTimers();
    void SetTurnTimer(uint16_t wChairID, uint32_t dwElapse);
    bool IsValidChair(uint16_t wChairID) const { return wChairID < LAND_PLAYER_COUNT; }
    // To one chair (the table and its look-on users).
    void SendToChair(uint16_t wChairID, uint16_t wSubCmdID, const void* pData, uint16_t wDataSize);
    // To the whole table at once.
    void SendToAll(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize);

    // Deal and bidding.
    void OnStartCallLord();
    bool OnSubUserCallLord(uint16_t wChairID, bool bCall);
    bool OnSubUserSnagLord(uint16_t wChairID, bool bSnag);
    bool OnSubLordBrightCard(uint16_t wChairID, bool bShow);
    void SendCallLord(uint8_t cbCall, uint16_t wCallUser, uint16_t wNextUser);
    void SendSnagLord(uint8_t cbSnag, uint16_t wSnagUser, uint16_t wNextUser);

    // Play.
    bool OnSubUserOutCard(uint16_t wChairID, uint8_t cbCardType, uint8_t cbCardCount,
                          const uint8_t cbCardData[]);
    bool OnSubUserPassCard(uint16_t wChairID);
    bool OnSubUserTrustee(uint16_t wChairID, uint8_t cbTrustee, bool bByTable);
    // Checks a play against the rules and the hand; fills the play as the table
    // reads it (substitutes its own) and the original cards to take from the hand.
    bool VerifyOutCard(uint16_t wChairID, uint8_t cbCardType, uint8_t cbCardCount,
                       const uint8_t cbCardData[], tagOutCardResult& play,
                       uint8_t cbOriginal[MAX_CARD_COUNT]) const;
    void OnSystemOutCard(uint16_t wChairID);
    // Answers for the current chair as the table does: no call, no snag, no show, or
    // the table's play.
    void ActForChair(uint16_t wChairID);
    void OnSystemTimeOut(uint16_t wChairID);
    void OnUserOffline(uint16_t wChairID);
    void OnKickOutCheck();
    void RandSendFlower(uint16_t wBeatenUser, uint16_t wChairID);
    void UpdateCardTask(uint16_t wChairID, uint8_t cbCardType);
    // Seconds the next player has: 3 right after a rocket, else 30.
    static uint8_t GetOutCardTime(uint8_t cbCardType) { return cbCardType == TYPE_ROCKET ? 3 : 30; }
    uint32_t GetPlayTurnElapse(uint16_t wChairID, uint8_t cbSeconds) const;

    // End of the hand.
    bool OnGameEndNormal(uint16_t wWinner);
    bool OnGameEndDismiss();
    bool OnGameEndUserLeft(uint16_t wChairID);
    void FillEndCards(CMD_S_GameEnd& GameEnd) const;
    int64_t GetUserScoreValue(uint16_t wChairID);
    void FinishGame();

    // Scenes.
    bool SendSceneRecord(uint16_t wChairID, IServerUserItem* pIServerUserItem,
                         uint8_t cbGameStatus);

    // Hand state.
    uint8_t m_cbLaiZiCard = 0;
    uint8_t m_cbBackCardType = 0;
    uint8_t m_cbBackCard[LAND_BACK_COUNT] = {};
    uint8_t m_cbHandCardCount[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbHandCardData[LAND_PLAYER_COUNT][LAND_MAX_COUNT] = {};
    uint8_t m_cbBrightMultiple = 1;
    bool m_bLaiZiBombOut = false;
    bool m_bRocketOut = false;
    bool m_bSpring = false;
    uint8_t m_cbHardBombCount = 0;
    uint8_t m_cbSoftBombCount = 0;
    uint8_t m_cbBackCardMultiple = 1;
    uint8_t m_cbLaiZiMultiple = 1;
    uint8_t m_cbSnagMultiple = 1;
    bool m_bOffLine[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbTrustee[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbTimeOutCount[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbOutCardTimes[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbPlayedCount[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbPlayedCard[LAND_PLAYER_COUNT][LAND_MAX_COUNT] = {};
    uint8_t m_cbOutCardsInfo[LAND_RANK_COUNT] = {};
    uint8_t m_cbTimesValue[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbTurnCardType = 0;
    uint8_t m_cbTurnCardCount = 0;
    uint8_t m_cbTurnCardData[LAND_MAX_COUNT] = {};
    uint16_t m_wTurnWiner = INVALID_CHAIR;
    uint16_t m_wFirstUser = INVALID_CHAIR;  // opened the calling, later won it
    uint16_t m_wLandUser = INVALID_CHAIR;
    uint16_t m_wCurrentUser = INVALID_CHAIR;
    uint8_t m_cbContinue[LAND_PLAYER_COUNT] = {};
    int32_t m_lCellScore = 0;
    uint32_t m_dwHandSerial = 0;  // grows with every deal

    CServerLogic m_GameLogic;
    ITableFrame* m_pITableFrame = nullptr;
    const tagGameServiceOption* m_pGameServiceOption = nullptr;
};

// Factory of the game module: a new table game queried for the id (null when it
// does not answer it; the object is then destroyed).
void* CreateTableFrameSink(const _GUID& guid, uint32_t dwQueryVer);
