// The table game: construction, interfaces, configuration, message and timer
// dispatch, scenes.

#include "Server/CTableFrameSink.h"

#include <cstring>

// The same values that ReadServerConfig writes, so a table made before that call already has
// usable bounds, 1 to 3, and a room multiple of 1.
uint8_t CTableFrameSink::m_RoomConfig[3] = {1, 3, 1};
uint8_t CTableFrameSink::m_cbUsePaiKuProbability = 0;

CTableFrameSink::CTableFrameSink() {
    // The full reset also clears the two values that the reset between hands keeps.
    ResetAllData(true);
}

CTableFrameSink::~CTableFrameSink() = default;

// Ignores the option and writes constants. The array is class-wide, so a call changes the setting
// for all tables at once.
bool CTableFrameSink::ReadServerConfig(const tagGameServiceOption*) {
    m_RoomConfig[0] = 1;
    m_RoomConfig[1] = 3;
    m_RoomConfig[2] = 1;
    return true;
}

void CTableFrameSink::Release() {
    // Valid only for an object made with new, as CreateTableFrameSink does. Nothing may touch the
    // object after this call.
    delete this;
}

// Each cast yields the address of the base asked for, which can differ from this because the class
// has two bases. The caller must therefore cast the void* back to exactly the interface it named.
// The version is ignored.
void* CTableFrameSink::QueryInterface(const _GUID& guid, uint32_t) {
    if (guid == IID_ITableFrameSink) return static_cast<ITableFrameSink*>(this);
    if (guid == IID_ITableUserAction) return static_cast<ITableUserAction*>(this);
    // Going through ITableFrameSink picks one definite route to IUnknownEx, so a query for this id
    // gives the same pointer each time.
    if (guid == IID_IUnknownEx)
        return static_cast<IUnknownEx*>(static_cast<ITableFrameSink*>(this));
    return nullptr;
}

bool CTableFrameSink::InitTableFrameSink(IUnknownEx* const pIUnknownEx) {
    // Until this succeeds m_pITableFrame is null, which is why the timer and send helpers test it.
    // On failure it stays null and the option is not read.
    m_pITableFrame = QueryInterfaceAs<ITableFrame>(pIUnknownEx);
    if (m_pITableFrame == nullptr) return false;
    m_pGameServiceOption = m_pITableFrame->GetGameServiceOption();
    return true;
}

void CTableFrameSink::RepositTableFrameSink() {
    // m_cbContinue and the cell score survive this partial reset, so OnKickOutCheck can still see
    // the continue marks after the table has been cleared.
    ResetAllData(false);
}

// Clears the state of a hand but stops no timer; KillAllTimers does that. m_dwHandSerial is left
// alone too, so it keeps growing from hand to hand.
void CTableFrameSink::ResetAllData(const bool bFull) {
    m_cbLaiZiCard = 0;
    m_cbBackCardType = 0;
    std::memset(m_cbBackCard, 0, sizeof(m_cbBackCard));
    std::memset(m_cbHandCardCount, 0, sizeof(m_cbHandCardCount));
    std::memset(m_cbHandCardData, 0, sizeof(m_cbHandCardData));
    // Multiples restart at 1, the factor that changes nothing, not at 0. The play scene also
    // relies on it: a value above 1 means the landlord's cards are shown.
    m_cbBrightMultiple = 1;
    m_bLaiZiBombOut = false;
    m_bRocketOut = false;
    m_bSpring = false;
    m_cbHardBombCount = 0;
    m_cbSoftBombCount = 0;
    m_cbBackCardMultiple = 1;
    m_cbLaiZiMultiple = 1;
    m_cbSnagMultiple = 1;
    std::memset(m_bOffLine, 0, sizeof(m_bOffLine));
    std::memset(m_cbTrustee, 0, sizeof(m_cbTrustee));
    std::memset(m_cbTimeOutCount, 0, sizeof(m_cbTimeOutCount));
    std::memset(m_cbOutCardTimes, 0, sizeof(m_cbOutCardTimes));
    std::memset(m_cbPlayedCount, 0, sizeof(m_cbPlayedCount));
    std::memset(m_cbPlayedCard, 0, sizeof(m_cbPlayedCard));
    std::memset(m_cbOutCardsInfo, 0, sizeof(m_cbOutCardsInfo));
    std::memset(m_cbTimesValue, 0, sizeof(m_cbTimesValue));
    m_cbTurnCardType = 0;
    m_cbTurnCardCount = 0;
    std::memset(m_cbTurnCardData, 0, sizeof(m_cbTurnCardData));
    // Chairs are numbered from 0, so a zeroed field would name a real player. INVALID_CHAIR makes
    // checks such as IsValidChair(m_wLandUser) fail until someone is chosen.
    m_wTurnWiner = INVALID_CHAIR;
    m_wFirstUser = INVALID_CHAIR;
    m_wLandUser = INVALID_CHAIR;
    m_wCurrentUser = INVALID_CHAIR;
    // The logic object is told separately from m_cbLaiZiCard. Without this call it could go on
    // reading cards with the wild card of the last hand.
    m_GameLogic.SetLaiZi(0);
    if (bFull) {
        std::memset(m_cbContinue, 0, sizeof(m_cbContinue));
        m_lCellScore = 0;
    }
}

void CTableFrameSink::KillAllTimers() {
    if (m_pITableFrame == nullptr) return;
    // The start-call timer too: a hand ended before calling opens must not open it.
    static constexpr uint32_t kTimers[] = {
        2, TIMER_TURN, TIMER_START_CALL, TIMER_OFFLINE, TIMER_OFFLINE + 1, TIMER_OFFLINE + 2};
    // The offline timers take one id per chair. A new timer that belongs to a hand must join this
    // list, or it may fire into the next one.
    for (const uint32_t dwTimer : kTimers) m_pITableFrame->KillGameTimer(dwTimer);
}

void CTableFrameSink::SetTurnTimer(const uint16_t wChairID, const uint32_t dwElapse) {
    if (m_pITableFrame == nullptr) return;
    // Fires once. The phase is recorded at this moment, so set the new game status before calling:
    // a timer set during GAME_STATUS_CALL is ignored if it fires in GAME_STATUS_PLAY.
    m_pITableFrame->SetGameTimer(TIMER_TURN, dwElapse, 1,
                                 MakeTurnTimerParam(wChairID, m_pITableFrame->GetGameStatus()));
}

// Send results are dropped, so callers cannot learn that a record failed to go out.
void CTableFrameSink::SendToChair(const uint16_t wChairID, const uint16_t wSubCmdID,
                                  const void* const pData, const uint16_t wDataSize) {
    if (m_pITableFrame == nullptr) return;
    m_pITableFrame->SendTableData(wChairID, wSubCmdID, pData, wDataSize);
    m_pITableFrame->SendLookonData(wChairID, wSubCmdID, pData, wDataSize);
}

void CTableFrameSink::SendToAll(const uint16_t wSubCmdID, const void* const pData,
                                const uint16_t wDataSize) {
    // INVALID_CHAIR stands for all chairs, which takes one call instead of a loop.
    SendToChair(INVALID_CHAIR, wSubCmdID, pData, wDataSize);
}

// ---- Read-only view ----

uint8_t CTableFrameSink::GetHandCount(const uint16_t wChairID) const {
    // A bad chair gives 0, the same answer as an empty hand.
    return IsValidChair(wChairID) ? m_cbHandCardCount[wChairID] : 0;
}
const uint8_t* CTableFrameSink::GetHandCard(const uint16_t wChairID) const {
    // Points into the live hand, so the contents change as cards are played. Take the length from
    // GetHandCount and test for null first.
    return IsValidChair(wChairID) ? m_cbHandCardData[wChairID] : nullptr;
}
uint8_t CTableFrameSink::GetPlayedCount(const uint16_t wChairID) const {
    return IsValidChair(wChairID) ? m_cbPlayedCount[wChairID] : 0;
}
const uint8_t* CTableFrameSink::GetPlayedCard(const uint16_t wChairID) const {
    // Also a view of live data, with its length in GetPlayedCount.
    return IsValidChair(wChairID) ? m_cbPlayedCard[wChairID] : nullptr;
}
uint8_t CTableFrameSink::GetTrustee(const uint16_t wChairID) const {
    return IsValidChair(wChairID) ? m_cbTrustee[wChairID] : 0;
}
uint8_t CTableFrameSink::GetTimeOutCount(const uint16_t wChairID) const {
    return IsValidChair(wChairID) ? m_cbTimeOutCount[wChairID] : 0;
}
uint8_t CTableFrameSink::GetTimesValue(const uint16_t wChairID) const {
    return IsValidChair(wChairID) ? m_cbTimesValue[wChairID] : 0;
}

// ---- Messages ----

bool CTableFrameSink::OnGameMessage(const uint16_t wSubCmdID, const void* const pData,
                                    const uint16_t wDataSize,
                                    IServerUserItem* const pIServerUserItem) {
    if (pIServerUserItem == nullptr || m_pITableFrame == nullptr) return false;
    const uint8_t cbUserStatus = pIServerUserItem->GetUserStatus();
    // Watchers and USER_LIVE users have no say in the hand; their messages count as handled, not
    // as errors.
    if (cbUserStatus == USER_WATCHING || cbUserStatus == USER_LIVE) return true;
    const uint16_t wChairID = pIServerUserItem->GetChairID();
    // Only the user who holds the chair speaks for it.
    if (!IsValidChair(wChairID) || m_pITableFrame->GetServerUserItem(wChairID) != pIServerUserItem)
        return false;
    const uint8_t cbStatus = m_pITableFrame->GetGameStatus();

    // Each case checks the size or content before the phase. A malformed record gives false, while
    // a well-formed one in the wrong phase is mostly accepted and ignored, since it may simply
    // arrive after the game moved on.
    switch (wSubCmdID) {
        case SUB_C_CALL_LORD: {
            CMD_C_CallLord record{};
            if (!ReadGameRecord(pData, wDataSize, record)) return false;
            if (cbStatus != GAME_STATUS_CALL) return true;
            // Any non-zero byte counts as a call; the snag and show answers are read the same way.
            return OnSubUserCallLord(wChairID, record.cbCallLord != 0);
        }
        case SUB_C_SNAG_LORD: {
            CMD_C_SnagLord record{};
            if (!ReadGameRecord(pData, wDataSize, record)) return false;
            if (cbStatus != GAME_STATUS_SNAG) return true;
            return OnSubUserSnagLord(wChairID, record.cbSnagLord != 0);
        }
        case SUB_C_LORD_BRIGHT_CARD: {
            CMD_C_LordBrightCard record{};
            if (!ReadGameRecord(pData, wDataSize, record)) return false;
            if (cbStatus != GAME_STATUS_BRIGHT) return true;
            return OnSubLordBrightCard(wChairID, record.cbBrightCard != 0);
        }
        case SUB_C_OUT_CARD: {
            CMD_C_OutCard record{};
            if (!ReadOutCard(pData, wDataSize, record)) return false;
            // Stricter than the other cases: cards sent outside play give false.
            if (cbStatus != GAME_STATUS_PLAY) return false;
            return OnSubUserOutCard(wChairID, record.cbCardType, record.cbCardCount,
                                    record.cbCardData);
        }
        case SUB_C_PASS_CARD: {
            // A pass carries no data, so any body makes it malformed.
            if (wDataSize != 0) return false;
            if (cbStatus != GAME_STATUS_PLAY) return true;
            return OnSubUserPassCard(wChairID);
        }
        case SUB_C_USER_TRUSTEE: {
            CMD_C_UserTrustee record{};
            if (!ReadGameRecord(pData, wDataSize, record)) return false;
            // TRUST_SERVER is the highest value accepted. Checking here keeps out-of-range bytes
            // away from OnSubUserTrustee.
            if (record.cbTrustee > TRUST_SERVER) return false;
            // With no hand running there is nothing to hand over. The false below marks the
            // request as the user's own, not the table's.
            if (cbStatus == GAME_STATUS_FREE) return true;
            return OnSubUserTrustee(wChairID, record.cbTrustee, false);
        }
        default:
            return true;  // the base score and anything else: accepted, ignored
    }
}

bool CTableFrameSink::OnTimerMessage(const uint16_t wTimerID, const uint32_t dwBindParameter) {
    if (m_pITableFrame == nullptr) return false;
    switch (wTimerID) {
        case TIMER_KICK_OUT:
            OnKickOutCheck();
            return true;
        case TIMER_TURN: {
            // Stale when the status moved on since the timer was set.
            if (TurnTimerStatus(dwBindParameter) != m_pITableFrame->GetGameStatus()) return true;
            OnSystemTimeOut(TurnTimerChair(dwBindParameter));
            return true;
        }
        case TIMER_START_CALL:
            // The phase test keeps a late timer from opening the calling a second time once the
            // hand has moved past the deal.
            if (m_pITableFrame->GetGameStatus() == GAME_STATUS_SEND) OnStartCallLord();
            return true;
        case TIMER_OFFLINE:
        case TIMER_OFFLINE + 1:
        case TIMER_OFFLINE + 2:
            // The id carries the chair: TIMER_OFFLINE + 2 gives chair 2. The three labels here and
            // the list in KillAllTimers must change together if the number of chairs does.
            OnUserOffline(static_cast<uint16_t>(wTimerID - TIMER_OFFLINE));
            return true;
        default:
            return false;
    }
}

// Sends a notice to each seated user without a continue mark, and to that chair alone; it unseats
// nobody itself. It uses m_pITableFrame untested because OnTimerMessage has already checked it.
void CTableFrameSink::OnKickOutCheck() {
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        if (m_pITableFrame->GetServerUserItem(i) == nullptr || m_cbContinue[i] != 0) continue;
        CMD_S_KickOut record{};
        record.wChairID = i;
        SendToChair(i, SUB_S_KICK_OUT, &record, sizeof(record));
    }
}

// ---- Scenes ----

bool CTableFrameSink::SendGameScene(const uint16_t wChairID,
                                    IServerUserItem* const pIServerUserItem,
                                    const uint8_t cbGameStatus, bool) {
    // SendSceneRecord uses the chair as an array index without a test of its own, so this check
    // must stay in front of it. The unnamed last argument has no effect on the scene.
    if (m_pITableFrame == nullptr || !IsValidChair(wChairID)) return false;
    return SendSceneRecord(wChairID, pIServerUserItem, cbGameStatus);
}

bool CTableFrameSink::SendSceneRecord(const uint16_t wChairID,
                                      IServerUserItem* const pIServerUserItem,
                                      const uint8_t cbGameStatus) {
    // Read afresh so that the scene shows the table's current base score, even if no hand has been
    // played yet.
    m_lCellScore = m_pITableFrame->GetCellScore();
    const uint32_t dwMultiple = GetTotalMultiple(wChairID);
    // Taken from the receiver's own chair. For the other players the scenes carry card counts, and
    // the landlord's cards only when shown.
    const uint8_t* const pHand = m_cbHandCardData[wChairID];
    const uint8_t cbHandCount = m_cbHandCardCount[wChairID];
    switch (cbGameStatus) {
        case GAME_STATUS_FREE: {
            CMD_S_StatusFree scene{};
            scene.dwTotalMultiple = dwMultiple;
            scene.lCellScore = m_lCellScore;
            return m_pITableFrame->SendGameScene(pIServerUserItem, &scene, sizeof(scene));
        }
        case GAME_STATUS_SEND: {
            CMD_S_StatusSend scene{};
            // The record starts zeroed, so places beyond cbHandCount stay 0. Back cards are not
            // put into this scene or the calling one, as they are still hidden.
            CopyCardArray(scene.cbHandCard, pHand, cbHandCount);
            scene.cbTimesValue = m_cbTimesValue[wChairID];
            scene.dwTotalMultiple = dwMultiple;
            scene.lCellScore = m_lCellScore;
            return m_pITableFrame->SendGameScene(pIServerUserItem, &scene, sizeof(scene));
        }
        // Calling and snagging fill the same record; wCurrentUser tells whose answer is awaited.
        case GAME_STATUS_CALL:
        case GAME_STATUS_SNAG: {
            CMD_S_StatusCall scene{};
            std::memcpy(scene.cbHandCardCount, m_cbHandCardCount, sizeof(scene.cbHandCardCount));
            CopyCardArray(scene.cbHandCard, pHand, cbHandCount);
            scene.cbTimesValue = m_cbTimesValue[wChairID];
            scene.wCurrentUser = m_wCurrentUser;
            scene.dwTotalMultiple = dwMultiple;
            scene.lCellScore = m_lCellScore;
            return m_pITableFrame->SendGameScene(pIServerUserItem, &scene, sizeof(scene));
        }
        case GAME_STATUS_BRIGHT: {
            CMD_S_StatusBright scene{};
            scene.cbBackCardType = m_cbBackCardType;
            scene.cbBackCardMultiple = m_cbBackCardMultiple;
            // From this phase on the landlord is named and the back cards go to whoever receives
            // the scene.
            std::memcpy(scene.cbBackCard, m_cbBackCard, sizeof(scene.cbBackCard));
            std::memcpy(scene.cbHandCardCount, m_cbHandCardCount, sizeof(scene.cbHandCardCount));
            CopyCardArray(scene.cbHandCard, pHand, cbHandCount);
            scene.cbTimesValue = m_cbTimesValue[wChairID];
            scene.wLandUser = m_wLandUser;
            scene.dwTotalMultiple = dwMultiple;
            scene.lCellScore = m_lCellScore;
            return m_pITableFrame->SendGameScene(pIServerUserItem, &scene, sizeof(scene));
        }
        case GAME_STATUS_PLAY: {
            CMD_S_StatusPlay scene{};
            scene.cbLaiZiCard = m_cbLaiZiCard;
            scene.cbBackCardType = m_cbBackCardType;
            scene.cbBackCardMultiple = m_cbBackCardMultiple;
            scene.cbLaiZiMultiple = m_cbLaiZiMultiple;
            std::memcpy(scene.cbBackCard, m_cbBackCard, sizeof(scene.cbBackCard));
            std::memcpy(scene.cbHandCardCount, m_cbHandCardCount, sizeof(scene.cbHandCardCount));
            CopyCardArray(scene.cbHandCard, pHand, cbHandCount);
            // With a bright multiple of 1 cbLandCard stays all zero, so an unshown hand does not
            // leak to the others. The chair test guards the array index.
            if (m_cbBrightMultiple > 1 && IsValidChair(m_wLandUser))
                CopyCardArray(scene.cbLandCard, m_cbHandCardData[m_wLandUser],
                              m_cbHandCardCount[m_wLandUser]);
            scene.cbTurnCardCount = m_cbTurnCardCount;
            scene.cbTurnCardType = m_cbTurnCardType;
            CopyCardArray(scene.cbTurnCardData, m_cbTurnCardData, m_cbTurnCardCount);
            std::memcpy(scene.cbTrustee, m_cbTrustee, sizeof(scene.cbTrustee));
            // A constant, not the time left on the turn timer.
            scene.cbTimeOut = 30;
            scene.cbTimesValue = m_cbTimesValue[wChairID];
            scene.wLandUser = m_wLandUser;
            scene.wTurnWiner = m_wTurnWiner;
            scene.wCurrentUser = m_wCurrentUser;
            scene.dwTotalMultiple = dwMultiple;
            scene.lCellScore = m_lCellScore;
            return m_pITableFrame->SendGameScene(pIServerUserItem, &scene, sizeof(scene));
        }
        // A phase without a case sends nothing and reports failure, so a new game status needs its
        // own scene here.
        default:
            return false;
    }
}

// ---- Factory ----

void* CreateTableFrameSink(const _GUID& guid, const uint32_t dwQueryVer) {
    // Nobody else holds the object yet, so a failed query has to release it here. On success the
    // caller owns it through the returned interface and ends it with Release.
    auto* const pSink = new CTableFrameSink();
    void* const pAnswer = pSink->QueryInterface(guid, dwQueryVer);
    if (pAnswer == nullptr) pSink->Release();
    return pAnswer;
}
