// The robot seat agent. Records in, its picture of the hand updated, a timer
// set; on the timer the decision goes out as a client record. Chairs and counts
// from records are checked before use: a record that names a chair above 2 or
// a count above 20 is refused.

#include "Server/CAndroidUserItemSink.h"

#include <cstdlib>
#include <cstring>

#include "Base/SettingsStore.h"
#include "Server/CAndroidUserManager.h"
#include "Server/IServerUserItem.h"
#include "Server/ServiceRecords.h"
#include "Server/UserRecords.h"

namespace {

// Stands for "nobody" both in the agent's fields and in the records. It lies outside the chair
// range, so IsChair refuses it.
constexpr uint16_t kNoChair = 0xFFFF;

bool IsChair(const uint16_t wChair) {
    return wChair < LAND_PLAYER_COUNT;
}
// For record fields that may name nobody, such as the next user; fields used directly as an array
// index need IsChair instead.
bool IsChairOrNone(const uint16_t wChair) {
    return IsChair(wChair) || wChair == kNoChair;
}

// Copies the bytes because a value inside a record need not be aligned for int32_t.
int32_t ReadI32(const uint8_t* const p) {
    int32_t value = 0;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

}  // namespace

// Room 12 and user 345 give the general key followed by ".12.345"; user 0 leaves the user part out
// and gives the key of the whole room.
std::string RobotLevelKey(const uint16_t wRoomNumber, const uint32_t dwUserID) {
    std::string key = std::string(kRobotLevelKey) + "." + std::to_string(wRoomNumber);
    if (dwUserID != 0) key += "." + std::to_string(dwUserID);
    return key;
}

// The match is exact and case-sensitive. On any other text cbLevel keeps its value, so callers set
// a default first.
bool ParseRobotLevel(const std::string& text, uint8_t& cbLevel) {
    if (text == "standard") {
        cbLevel = ROBOT_LEVEL_STANDARD;
    } else if (text == "strong") {
        cbLevel = ROBOT_LEVEL_STRONG;
    } else {
        return false;
    }
    return true;
}

// Every value other than the strong level is named "standard", so the text always parses back.
const char* RobotLevelName(const uint8_t cbLevel) {
    return cbLevel == ROBOT_LEVEL_STRONG ? "strong" : "standard";
}

// Reads the general key alone; the room and robot keys are the business of ReadRobotLevel.
uint8_t GetStoredRobotLevel() {
    uint8_t cbLevel = ROBOT_LEVEL_STANDARD;
    if (!ParseRobotLevel(base::SettingsStore::Shared().GetString(kRobotLevelKey), cbLevel))
        return ROBOT_LEVEL_STANDARD;
    return cbLevel;
}

// Success depends on Flush. Only when it fails is the store's error text copied out, and pError
// may be null if the caller does not want it.
bool StoreRobotLevel(const uint8_t cbLevel, std::string* const pError) {
    base::SettingsStore& store = base::SettingsStore::Shared();
    store.SetString(kRobotLevelKey, RobotLevelName(cbLevel));
    if (store.Flush()) return true;
    if (pError != nullptr) *pError = store.LastError();
    return false;
}

// The most specific key wins: this robot in this room, then the room, then the general one. A key
// whose text does not parse is passed over like a missing one. With user id 0 the first two keys
// are equal, so the room key is simply tried twice.
uint8_t ReadRobotLevel(const uint16_t wRoomNumber, const uint32_t dwUserID) {
    const base::SettingsStore& store = base::SettingsStore::Shared();
    for (const std::string& key : {RobotLevelKey(wRoomNumber, dwUserID), RobotLevelKey(wRoomNumber),
                                   std::string(kRobotLevelKey)}) {
        uint8_t cbLevel = ROBOT_LEVEL_STANDARD;
        if (store.Has(key) && ParseRobotLevel(store.GetString(key), cbLevel)) return cbLevel;
    }
    return ROBOT_LEVEL_STANDARD;
}

CAndroidUserItemSink::CAndroidUserItemSink() {
    // The full reset sets the delays to zero, so SetAndroidTime has to come after it.
    ResetAllData(true);
    SetAndroidTime();
}

// On success the caller owns the new agent through the returned interface. With an unknown guid
// nobody would hold it, so it is released here and null is returned.
void* CAndroidUserItemSink::CreateInstance(const _GUID& guid, const uint32_t dwQueryVer) {
    CAndroidUserItemSink* const pSink = new CAndroidUserItemSink();
    void* const pInterface = pSink->QueryInterface(guid, dwQueryVer);
    if (pInterface == nullptr) pSink->Release();
    return pInterface;
}

void CAndroidUserItemSink::Release() {
    delete this;
}

void* CAndroidUserItemSink::QueryInterface(const _GUID& guid, uint32_t) {
    if (guid == IID_IAndroidUserItemSink) return static_cast<IAndroidUserItemSink*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

// The values are robot timer units, not milliseconds. With a minimum of 1 and a normal range of 4,
// an ordinary answer takes 1 + (0 to 3), so 1 to 4 units; the long range of 9 gives 1 to 9 units
// and is drawn in 5 cases out of 100.
void CAndroidUserItemSink::SetAndroidTime() {
    m_dwMinDelay = 1;
    m_dwNormalRange = 4;
    m_dwMiddleRange = 7;
    m_dwLongRange = 9;
    m_dwLongChance = 5;
}

// A partial reset forgets the hand but keeps the robot binding, the delays and the base score,
// which outlast a single hand. A full reset clears those as well and leaves the agent unbound
// until InitUserItemSink is called again.
void CAndroidUserItemSink::ResetAllData(const bool bFull) {
    if (bFull) {
        m_dwMinDelay = m_dwNormalRange = m_dwMiddleRange = m_dwLongRange = m_dwLongChance = 0;
        m_cbBaseScoreMode = 255;
        m_lBaseScore = 0;
    }
    m_wLandUser = m_wCurrentUser = m_wTurnUser = kNoChair;
    std::memset(m_cbHandCardCount, 0, sizeof(m_cbHandCardCount));
    std::memset(m_cbHandCardData, 0, sizeof(m_cbHandCardData));
    std::memset(m_bHandKnown, 0, sizeof(m_bHandKnown));
    std::memset(m_cbBackCard, 0, sizeof(m_cbBackCard));
    std::memset(m_cbPlayedCard, 0, sizeof(m_cbPlayedCard));
    std::memset(m_cbPlayedCount, 0, sizeof(m_cbPlayedCount));
    std::memset(m_cbPlayTimes, 0, sizeof(m_cbPlayTimes));
    std::memset(m_cbShownCard, 0, sizeof(m_cbShownCard));
    m_cbShownCount = 0;
    m_bBackShown = false;
    m_wLandHolder = kNoChair;
    ClearTurn();
    // The timers are reached through m_pIAndroidUserItem, so they must be stopped before a full
    // reset clears that pointer.
    KillAllTimers();
    if (bFull) m_pIAndroidUserItem = nullptr;
}

uint8_t CAndroidUserItemSink::GetHandCount(const uint16_t wChair) const {
    return IsChair(wChair) ? m_cbHandCardCount[wChair] : 0;
}

// Points into the agent's own array, so the contents change with the next record that touches this
// hand. A chair out of range gives null.
const uint8_t* CAndroidUserItemSink::GetHandCard(const uint16_t wChair) const {
    return IsChair(wChair) ? m_cbHandCardData[wChair] : nullptr;
}

// Until this has succeeded, MeChair reports no chair and the status and timer helpers do nothing.
bool CAndroidUserItemSink::InitUserItemSink(IUnknownEx* const pIUnknownEx) {
    m_pIAndroidUserItem = QueryInterfaceAs<IAndroidUserItem>(pIUnknownEx);
    return m_pIAndroidUserItem != nullptr;
}

// The robot calls this when it leaves a table and when it is recycled. The binding survives, so
// the agent can serve the next table without another InitUserItemSink.
bool CAndroidUserItemSink::RepositUserItemSink() {
    ResetAllData(false);
    return true;
}

// The chair is asked for each time instead of being stored, so it follows a change of seat. An
// out-of-range answer becomes kNoChair, which spares callers a second check before indexing.
uint16_t CAndroidUserItemSink::MeChair() const {
    if (m_pIAndroidUserItem == nullptr) return kNoChair;
    const uint16_t wChair = m_pIAndroidUserItem->GetChairID();
    return IsChair(wChair) ? wChair : kNoChair;
}

bool CAndroidUserItemSink::IsMyTurn() const {
    const uint16_t wMe = MeChair();
    // The first test is needed: with no seat and no current user both values are kNoChair and
    // would compare equal.
    return wMe != kNoChair && m_wCurrentUser == wMe;
}

void CAndroidUserItemSink::SetGameStatus(const uint8_t cbStatus) {
    if (m_pIAndroidUserItem != nullptr) m_pIAndroidUserItem->SetGameStatus(cbStatus);
}

void CAndroidUserItemSink::SetTimer(const uint32_t dwTimerID, const uint32_t dwElapse) {
    if (m_pIAndroidUserItem != nullptr) m_pIAndroidUserItem->SetGameTimer(dwTimerID, dwElapse);
}

void CAndroidUserItemSink::KillAllTimers() {
    // Id 0 makes the robot stop all its timers.
    if (m_pIAndroidUserItem != nullptr) m_pIAndroidUserItem->KillGameTimer(0);
}

// Yields 0 to dwRange - 1, so 4 + Random(3) is 4, 5 or 6. A range of 0 would divide by zero and
// gives 0 instead. lrand48 returns no negative numbers, so neither does the remainder.
uint32_t CAndroidUserItemSink::Random(const uint32_t dwRange) {
    if (dwRange == 0) return 0;
    return static_cast<uint32_t>(lrand48() % static_cast<long>(dwRange));
}

// A turn count of 0 means there are no cards to beat and the next player leads freely.
void CAndroidUserItemSink::ClearTurn() {
    m_cbTurnCardType = 0;
    m_cbTurnCardCount = 0;
    std::memset(m_cbTurnCardData, 0, sizeof(m_cbTurnCardData));
}

// ---- Timers ----

bool CAndroidUserItemSink::OnEventTimer(const uint32_t dwTimerID) {
    // Decisions are made when the timer fires, from the state at that moment. Each decision case
    // therefore checks the status and the turn again; a timer that has gone stale does nothing and
    // still returns true. Only an unbound agent or an unknown id gives false.
    if (m_pIAndroidUserItem == nullptr) return false;
    IAndroidUserItem& robot = *m_pIAndroidUserItem;
    const uint16_t wMe = MeChair();
    switch (dwTimerID) {
        case ROBOT_TIMER_READY: {
            IServerUserItem* const pUser = robot.GetMeUserItem();
            // The robot may have stood up or already be ready since the timer was set, so it
            // reports ready only while seated.
            if (pUser != nullptr && pUser->GetUserStatus() == USER_SEATED)
                robot.SendUserReady(nullptr, 0);
            return true;
        }
        case ROBOT_TIMER_BASE:
            return true;
        case ROBOT_TIMER_CALL:
        case ROBOT_TIMER_SNAG: {
            // Calling and snagging share this case; they differ in the status they require, in the
            // flag passed to DecideCall and in the record sent.
            const bool bCall = dwTimerID == ROBOT_TIMER_CALL;
            if (!IsMyTurn() ||
                robot.GetGameStatus() != (bCall ? GAME_STATUS_CALL : GAME_STATUS_SNAG))
                return true;
            bool bYes = false;
            if (m_cbRobotLevel == ROBOT_LEVEL_STRONG) {
                // The strong level decides from the view alone. The standard level below works on
                // the agent's own arrays, including the bottom cards stored at the deal.
                bYes = m_StrongRobot.DecideCall(MakeRobotView(), !bCall);
            } else {
                bYes = m_GameLogic.IsCallLord(m_cbHandCardData[wMe], m_cbHandCardCount[wMe],
                                              m_cbBackCard);
            }
            const uint8_t cbCall = bYes ? 1 : 0;
            robot.SendSocketData(bCall ? SUB_C_CALL_LORD : SUB_C_SNAG_LORD, &cbCall, 1);
            return true;
        }
        case ROBOT_TIMER_SHOW: {
            // Only the landlord answers this question, and only while the turn is still his.
            if (robot.GetGameStatus() != GAME_STATUS_BRIGHT || wMe == kNoChair ||
                m_wLandUser != wMe || m_wCurrentUser != wMe)
                return true;
            CMD_C_LordBrightCard show{};
            const bool bShow = m_cbRobotLevel == ROBOT_LEVEL_STRONG
                                   ? m_StrongRobot.DecideShow(MakeRobotView())
                                   : m_GameLogic.IsBrightCard(m_cbHandCardData[wMe],
                                                              m_cbHandCardCount[wMe], m_cbBackCard);
            show.cbBrightCard = bShow ? 1 : 0;
            robot.SendSocketData(SUB_C_LORD_BRIGHT_CARD, &show, sizeof(show));
            return true;
        }
        case ROBOT_TIMER_PLAY: {
            if (robot.GetGameStatus() != GAME_STATUS_PLAY || !IsMyTurn()) return true;
            CMD_C_OutCard out{};
            if (m_cbRobotLevel == ROBOT_LEVEL_STRONG) {
                m_StrongRobot.DecidePlay(MakeRobotView(), out);
            } else {
                m_GameLogic.AndroidOutCard(m_cbHandCardData, m_cbHandCardCount, wMe, m_wTurnUser,
                                           m_wLandUser, m_cbTurnCardData, m_cbTurnCardCount,
                                           m_cbTurnCardType, out);
            }
            // A play with no cards, with type 0 or with more than the maximum count is sent as a
            // pass, so either kind of decision can decline by leaving out empty.
            if (out.cbCardCount != 0 && out.cbCardType != 0 && out.cbCardCount <= LAND_MAX_COUNT) {
                // Only the head and the cards in use go out: a play of 5 cards is the head size
                // plus 5 bytes, not the whole struct.
                robot.SendSocketData(SUB_C_OUT_CARD, &out,
                                     static_cast<uint16_t>(CMD_C_OUT_CARD_HEAD + out.cbCardCount));
            } else {
                robot.SendSocketData(SUB_C_PASS_CARD);
            }
            return true;
        }
        default:
            return false;
    }
}

// ---- Game messages ----

bool CAndroidUserItemSink::OnEventGameMessage(const uint16_t wSubCmdID, const void* const pData,
                                              const uint16_t wDataSize) {
    // The result travels back through the robot's OnSocketRead, where false costs the robot its
    // place. Unknown ids are therefore accepted, and false is left for records that fail their
    // checks.
    switch (wSubCmdID) {
        case SUB_S_BASE_SCORE:
            return OnSubBaseScore(pData, wDataSize);
        case SUB_S_SEND_CARD:
            return OnSubSendCard(pData, wDataSize);
        case SUB_S_BRIGHT_START:
            return OnSubBrightStart(pData, wDataSize);
        case SUB_S_CALL_LORD:
            return OnSubCallOrSnag(pData, wDataSize, GAME_STATUS_CALL, ROBOT_TIMER_CALL);
        case SUB_S_SNAG_LORD:
            return OnSubCallOrSnag(pData, wDataSize, GAME_STATUS_SNAG, ROBOT_TIMER_SNAG);
        case SUB_S_LORD_BRIGHT_CARD:
            return OnSubLordBrightCard(pData, wDataSize);
        case SUB_S_GAME_PLAY:
            // This record has no body; any payload makes it malformed.
            return wDataSize == 0 && OnSubGamePlay();
        case SUB_S_OUT_CARD:
            return OnSubOutCard(pData, wDataSize);
        case SUB_S_PASS_CARD:
            return OnSubPassCard(pData, wDataSize);
        case SUB_S_GAME_END:
            return OnSubGameEnd(wDataSize);
        case SUB_S_KICK_OUT:
            // The request goes out only if the robot is seated; its result is ignored and the
            // message counts as handled either way.
            if (m_pIAndroidUserItem != nullptr) m_pIAndroidUserItem->SendLeaveRequest();
            return true;
        default:
            return true;
    }
}

bool CAndroidUserItemSink::OnSubBaseScore(const void* const pData, const uint16_t wDataSize) {
    if (pData == nullptr || wDataSize != SUB_S_BASE_SCORE_SIZE) return false;
    const auto* const p = static_cast<const uint8_t*>(pData);
    // The byte at offset 12 decides how the rest is read. Mode 1 takes the score from offset 4 and
    // mode 3 from offset 0; any other mode leaves the stored score as it was and sets no timer.
    m_cbBaseScoreMode = p[12];
    if (m_cbBaseScoreMode == 1 || m_cbBaseScoreMode == 3) {
        m_lBaseScore = ReadI32(p + (m_cbBaseScoreMode == 1 ? 4 : 0));
        SetTimer(ROBOT_TIMER_BASE, 1 + Random(4));
    }
    return true;
}

bool CAndroidUserItemSink::OnSubSendCard(const void* const pData, const uint16_t wDataSize) {
    CMD_S_SendCard send{};
    if (!ReadGameRecord(pData, wDataSize, send)) return false;
    // Wipes the previous hand and its timers, so it must come before any field below is filled; it
    // comes after the size check, so a refused record changes nothing.
    ResetAllData(false);
    // The wild card of the last hand does not carry into this one.
    m_GameLogic.SetLaiZi(0);
    // The level for this hand: the settings may have changed since the last one.
    const uint32_t dwUserID = m_pIAndroidUserItem != nullptr ? m_pIAndroidUserItem->GetUserID() : 0;
    // An override of 0 or more beats the settings. With neither an override nor a service option,
    // the level of the previous hand stays.
    if (s_nLevelOverride >= 0) {
        m_cbRobotLevel = static_cast<uint8_t>(s_nLevelOverride);
    } else if (CAndroidUserManager::m_pGameServiceOption != nullptr) {
        m_cbRobotLevel =
            ReadRobotLevel(CAndroidUserManager::m_pGameServiceOption->wRoomNumber, dwUserID);
    }
    // The seed depends on the user id alone, so robots differ from each other while one robot
    // starts each hand from the same seed: user 7 always gives 0x5EED0007.
    m_StrongRobot.SetSeed(0x5EED0000u ^ dwUserID);
    SetGameStatus(GAME_STATUS_SEND);
    m_wCurrentUser = kNoChair;
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        m_cbHandCardCount[i] = LAND_NORMAL_COUNT;
        std::memcpy(m_cbHandCardData[i], send.cbHandCard[i], LAND_NORMAL_COUNT);
        // A hand counts as known only if every card is valid and none is zero. Otherwise its cards
        // are cleared, but the count stays, because the number of cards dealt is certain even when
        // their faces are not.
        m_bHandKnown[i] = CLandLogic::IsAllValidCard(m_cbHandCardData[i], LAND_NORMAL_COUNT) &&
                          std::memchr(m_cbHandCardData[i], 0, LAND_NORMAL_COUNT) == nullptr;
        if (!m_bHandKnown[i]) std::memset(m_cbHandCardData[i], 0, LAND_MAX_COUNT);
        m_GameLogic.SortCardList(m_cbHandCardData[i], LAND_NORMAL_COUNT, SORT_BY_VALUE);
    }
    // Stored, but not yet public: the reset left m_bBackShown false, so MakeRobotView holds these
    // cards back until the landlord is named.
    std::memcpy(m_cbBackCard, send.cbBackCard, sizeof(m_cbBackCard));
    return true;
}

bool CAndroidUserItemSink::OnSubBrightStart(const void* const pData, const uint16_t wDataSize) {
    CMD_S_BrightCardStart start{};
    if (!ReadGameRecord(pData, wDataSize, start) || !IsChair(start.wLandUser)) return false;
    KillAllTimers();
    // The landlord also becomes the current user, which the show timer and the first play both
    // check later.
    m_wLandUser = m_wCurrentUser = start.wLandUser;
    m_bBackShown = true;
    SetGameStatus(GAME_STATUS_BRIGHT);
    std::memcpy(m_cbBackCard, start.cbBackCard, sizeof(m_cbBackCard));
    uint8_t& cbCount = m_cbHandCardCount[m_wLandUser];
    // The bottom cards join a dealt hand only.
    if (cbCount == LAND_NORMAL_COUNT) {
        uint8_t* const pHand = m_cbHandCardData[m_wLandUser];
        // Written just behind the dealt cards, which fills the hand to its maximum.
        std::memcpy(pHand + LAND_NORMAL_COUNT, start.cbBackCard, LAND_BACK_COUNT);
        cbCount = LAND_MAX_COUNT;
        // A known hand is checked again with its new cards, and one bad card makes all of it
        // unknown. A hidden hand stays hidden and only its count grows.
        if (m_bHandKnown[m_wLandUser]) {
            m_bHandKnown[m_wLandUser] = CLandLogic::IsAllValidCard(pHand, cbCount) &&
                                        std::memchr(pHand, 0, cbCount) == nullptr;
        }
        if (!m_bHandKnown[m_wLandUser]) std::memset(pHand, 0, LAND_MAX_COUNT);
        m_GameLogic.SortCardList(pHand, cbCount, SORT_BY_VALUE);
    }
    // Only the landlord has something to decide now; he waits 4 to 6 units.
    if (m_wLandUser == MeChair()) SetTimer(ROBOT_TIMER_SHOW, 4 + Random(3));
    return true;
}

bool CAndroidUserItemSink::OnSubCallOrSnag(const void* const pData, const uint16_t wDataSize,
                                           const uint8_t cbStatus, const uint32_t dwTimer) {
    // The call and snag records share one layout.
    CMD_S_CallLord call{};
    if (!ReadGameRecord(pData, wDataSize, call)) return false;
    // Both chairs may be absent: no caller when the phase opens, no next user when nobody is left
    // to ask.
    if (!IsChairOrNone(call.wCallUser) || !IsChairOrNone(call.wNextUser)) return false;
    KillAllTimers();
    // A record without a caller opens the phase, so only that one changes the game status; the
    // others report an answer within it.
    if (call.wCallUser == kNoChair) SetGameStatus(cbStatus);
    // Remembers the last player who said yes. MakeRobotView names him as landlord as long as
    // m_wLandUser is not set.
    if (call.cbCallLord != 0 && IsChair(call.wCallUser)) m_wLandHolder = call.wCallUser;
    m_wCurrentUser = call.wNextUser;
    if (IsMyTurn()) SetTimer(dwTimer, 1 + Random(3));
    return true;
}

bool CAndroidUserItemSink::OnSubLordBrightCard(const void* const pData, const uint16_t wDataSize) {
    CMD_S_LordBrightCard bright{};
    bool bHasHand = false;
    if (!ReadLordBrightCard(pData, wDataSize, bright, &bHasHand)) return false;
    // The size says whether the hand was shown; the flag must agree.
    if (bHasHand != (bright.cbBrightCard != 0)) return false;
    KillAllTimers();
    // Set before play begins, so the first decision already reckons with the wild card.
    // OnSubSendCard puts it back to 0 for the next hand.
    m_GameLogic.SetLaiZi(bright.cbLaiZiCard);
    if (bHasHand) {
        // Rebuilt from the start, with zero bytes skipped, so the shown cards lie packed at the
        // front and m_cbShownCount says how many there are.
        m_cbShownCount = 0;
        for (const uint8_t cbCard : bright.cbHandCard) {
            if (cbCard != 0 && m_cbShownCount < LAND_MAX_COUNT)
                m_cbShownCard[m_cbShownCount++] = cbCard;
        }
    }
    // The answer about showing also opens the play, so it ends in the same step as the separate
    // game-play record.
    return OnSubGamePlay();
}

bool CAndroidUserItemSink::OnSubGamePlay() {
    KillAllTimers();
    SetGameStatus(GAME_STATUS_PLAY);
    const uint16_t wMe = MeChair();
    // The landlord leads after 4 to 7 units. The current user is not set here; the timer case
    // needs it to be the landlord already, as OnSubBrightStart left it.
    if (wMe != kNoChair && m_wLandUser == wMe) SetTimer(ROBOT_TIMER_PLAY, 4 + Random(4));
    return true;
}

bool CAndroidUserItemSink::OnSubOutCard(const void* const pData, const uint16_t wDataSize) {
    CMD_S_OutCard play{};
    if (!ReadOutCard(pData, wDataSize, play)) return false;
    // The player's chair indexes the arrays below and must be real; the next user is only compared
    // and may be absent.
    if (!IsChair(play.wOutCardUser) || !IsChairOrNone(play.wNextUser)) return false;
    KillAllTimers();
    m_wCurrentUser = play.wNextUser;
    m_wTurnUser = play.wOutCardUser;
    const uint16_t wChair = play.wOutCardUser;
    // The played list keeps what GetOriginalCard returns, while RemoveCard below gets the cards as
    // sent. The limit keeps the index inside the array however many plays are reported.
    for (uint8_t i = 0; i < play.cbCardCount; ++i) {
        if (m_cbPlayedCount[wChair] < LAND_MAX_COUNT)
            m_cbPlayedCard[wChair][m_cbPlayedCount[wChair]++] =
                m_GameLogic.GetOriginalCard(play.cbCardData[i]);
    }
    // Stops at 255 instead of wrapping round to 0, which would look like a player who has not
    // played.
    if (m_cbPlayTimes[wChair] < 0xFF) ++m_cbPlayTimes[wChair];
    uint8_t& cbCount = m_cbHandCardCount[wChair];
    if (m_bHandKnown[wChair]) {
        // With 10 cards held and 3 played, removing all 3 leaves 7 and clears the places from 7
        // on. If only 2 were found, the count becomes 8 and the hand is marked unknown, because
        // the picture no longer matches the play.
        const uint8_t cbRemoved = m_GameLogic.RemoveCard(play.cbCardData, play.cbCardCount,
                                                         m_cbHandCardData[wChair], cbCount);
        // Only the cards actually taken out lower the count.
        const uint8_t cbTaken = cbRemoved <= cbCount ? cbRemoved : cbCount;
        cbCount = static_cast<uint8_t>(cbCount - cbTaken);
        std::memset(m_cbHandCardData[wChair] + cbCount, 0, LAND_MAX_COUNT - cbCount);
        if (cbTaken != play.cbCardCount) m_bHandKnown[wChair] = false;
    } else {
        // Without known cards only the number can be followed: 10 less 3 gives 7, and a play
        // larger than the count gives 0 instead of wrapping.
        cbCount =
            static_cast<uint8_t>(play.cbCardCount <= cbCount ? cbCount - play.cbCardCount : 0);
    }
    // When the player himself is next, nobody has to answer his cards, so nothing is kept to beat.
    if (play.wNextUser == play.wOutCardUser) {
        ClearTurn();
    } else {
        m_cbTurnCardType = play.cbCardType;
        m_cbTurnCardCount = play.cbCardCount;
        std::memcpy(m_cbTurnCardData, play.cbCardData, sizeof(m_cbTurnCardData));
    }
    if (IsMyTurn()) {
        uint32_t dwElapse = 0;
        // Nothing beats a rocket, so there is little to weigh and the shortest delay is enough.
        if (play.cbCardType == TYPE_ROCKET) {
            dwElapse = m_dwMinDelay;
        } else if (Random(100) < m_dwLongChance) {
            dwElapse = m_dwMinDelay + Random(m_dwLongRange);
        } else {
            dwElapse = m_dwMinDelay + Random(m_dwNormalRange);
        }
        SetTimer(ROBOT_TIMER_PLAY, dwElapse);
    }
    return true;
}

bool CAndroidUserItemSink::OnSubPassCard(const void* const pData, const uint16_t wDataSize) {
    CMD_S_PassCard pass{};
    if (!ReadGameRecord(pData, wDataSize, pass)) return false;
    if (!IsChairOrNone(pass.wPassUser) || !IsChairOrNone(pass.wNextUser)) return false;
    KillAllTimers();
    m_wCurrentUser = pass.wNextUser;
    // A new turn drops the cards to beat. Otherwise they and m_wTurnUser stay, since a pass does
    // not change who played last.
    if (pass.cbNewTurn != 0) ClearTurn();
    // The delay here is shorter, 1 or 2 units.
    if (IsMyTurn()) SetTimer(ROBOT_TIMER_PLAY, 1 + Random(2));
    return true;
}

bool CAndroidUserItemSink::OnSubGameEnd(const uint16_t wDataSize) {
    // The size alone is checked; the results in the record are not used.
    if (wDataSize != sizeof(CMD_S_GameEnd)) return false;
    SetGameStatus(GAME_STATUS_FREE);
    ResetAllData(false);
    KillAllTimers();
    // Must follow the reset, which stops every timer. The robot reports ready for the next hand
    // after 1 to 8 units.
    SetTimer(ROBOT_TIMER_READY, 1 + Random(8));
    return true;
}

bool CAndroidUserItemSink::OnEventFrameMessage(uint16_t, const void*, uint16_t) {
    return true;
}

// ---- Scenes ----

bool CAndroidUserItemSink::OnEventGameScene(const uint8_t cbGameStatus, bool,
                                            const void* const pData, const uint16_t wDataSize) {
    // The scene record does not name its own layout; the status the robot kept from the option
    // record selects it.
    switch (cbGameStatus) {
        case GAME_STATUS_FREE: {
            if (pData == nullptr || wDataSize != sizeof(CMD_S_StatusFree)) return false;
            if (m_pIAndroidUserItem == nullptr) return true;
            IServerUserItem* const pUser = m_pIAndroidUserItem->GetMeUserItem();
            // A robot that is already ready needs no timer; if the user item is missing the timer
            // is set anyway, and its case checks again.
            if (pUser == nullptr || pUser->GetUserStatus() != USER_READY)
                SetTimer(ROBOT_TIMER_READY, 1);
            return true;
        }
        case GAME_STATUS_SEND:
        case GAME_STATUS_CALL:
        case GAME_STATUS_SNAG:
        case GAME_STATUS_BRIGHT:
            return true;
        case GAME_STATUS_PLAY:
            return OnScenePlay(pData, wDataSize);
        default:
            return false;
    }
}

bool CAndroidUserItemSink::OnScenePlay(const void* const pData, const uint16_t wDataSize) {
    CMD_S_StatusPlay scene{};
    if (!ReadGameRecord(pData, wDataSize, scene)) return false;
    const uint16_t wMe = MeChair();
    // Everything is checked before the reset below, so a refused scene leaves the present picture
    // untouched. A count above the maximum would overrun the fixed arrays in the copies that
    // follow.
    if (wMe == kNoChair || scene.cbTurnCardCount > LAND_MAX_COUNT ||
        !IsChairOrNone(scene.wLandUser) || !IsChairOrNone(scene.wTurnWiner) ||
        !IsChairOrNone(scene.wCurrentUser))
        return false;
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        if (scene.cbHandCardCount[i] > LAND_MAX_COUNT) return false;
    }
    // The lists of played cards start empty here and are not refilled, so plays made before the
    // scene stay unknown to the strong level.
    ResetAllData(false);
    m_GameLogic.SetLaiZi(scene.cbLaiZiCard);
    m_wLandUser = scene.wLandUser;
    m_wTurnUser = scene.wTurnWiner;
    m_wCurrentUser = scene.wCurrentUser;
    std::memcpy(m_cbBackCard, scene.cbBackCard, sizeof(m_cbBackCard));
    std::memcpy(m_cbHandCardCount, scene.cbHandCardCount, sizeof(m_cbHandCardCount));
    const uint8_t cbOwn = m_cbHandCardCount[wMe];
    // The scene brings only this robot's own cards. For the other chairs it gives counts, and
    // their hands stay unknown after the reset.
    std::memcpy(m_cbHandCardData[wMe], scene.cbHandCard, cbOwn);
    m_bHandKnown[wMe] = CLandLogic::IsAllValidCard(m_cbHandCardData[wMe], cbOwn) &&
                        std::memchr(m_cbHandCardData[wMe], 0, cbOwn) == nullptr;
    if (!m_bHandKnown[wMe]) std::memset(m_cbHandCardData[wMe], 0, LAND_MAX_COUNT);
    // Once play has begun the landlord has taken the bottom cards, so the view may include them.
    m_bBackShown = true;
    m_cbShownCount = 0;
    for (const uint8_t cbCard : scene.cbLandCard) {
        if (cbCard != 0 && m_cbShownCount < LAND_MAX_COUNT)
            m_cbShownCard[m_cbShownCount++] = cbCard;
    }
    m_cbTurnCardType = scene.cbTurnCardType;
    m_cbTurnCardCount = scene.cbTurnCardCount;
    // Copies just the cards in use; the places behind them are zero from the reset.
    std::memcpy(m_cbTurnCardData, scene.cbTurnCardData, m_cbTurnCardCount);
    SetGameStatus(GAME_STATUS_PLAY);
    // If the scene arrives on the robot's own turn, no further record may come to prompt it, so
    // the timer is set here.
    if (IsMyTurn()) SetTimer(ROBOT_TIMER_PLAY, 1 + Random(4));
    return true;
}

// ---- The strong level's view ----

tagRobotView CAndroidUserItemSink::MakeRobotView() const {
    // Collects what the player in this chair may know: his own cards, but only counts for the
    // others, even where m_bHandKnown is set for them. Without a chair the view goes back as
    // constructed.
    tagRobotView view;
    const uint16_t wMe = MeChair();
    if (wMe == kNoChair) return view;
    view.cbLaiZiCard = m_GameLogic.GetLaiZiCardData();
    view.wMeChair = wMe;
    // During calling and snagging no landlord is fixed yet, so the last player who said yes stands
    // in for him.
    view.wLandUser = IsChair(m_wLandUser) ? m_wLandUser : m_wLandHolder;
    // An unknown own hand is left out, cards and count alike, instead of passing zero bytes off as
    // cards.
    if (m_bHandKnown[wMe]) {
        view.cbHandCount = m_cbHandCardCount[wMe];
        std::memcpy(view.cbHandCard, m_cbHandCardData[wMe], view.cbHandCount);
    }
    std::memcpy(view.cbCardCount, m_cbHandCardCount, sizeof(view.cbCardCount));
    // The bottom cards are seen by all only once the landlord takes them.
    view.bBackKnown = m_bBackShown;
    if (m_bBackShown) std::memcpy(view.cbBackCard, m_cbBackCard, sizeof(view.cbBackCard));
    view.cbShownCount = m_cbShownCount;
    std::memcpy(view.cbShownCard, m_cbShownCard, m_cbShownCount);
    std::memcpy(view.cbPlayedCard, m_cbPlayedCard, sizeof(view.cbPlayedCard));
    std::memcpy(view.cbPlayedCount, m_cbPlayedCount, sizeof(view.cbPlayedCount));
    std::memcpy(view.cbPlayTimes, m_cbPlayTimes, sizeof(view.cbPlayTimes));
    // Cards the robot itself played last are not there to be beaten. They are left out, so the
    // decision is made as a free lead.
    if (m_cbTurnCardCount != 0 && m_wTurnUser != wMe) {
        view.cbTurnCount = m_cbTurnCardCount;
        view.cbTurnType = m_cbTurnCardType;
        std::memcpy(view.cbTurnCard, m_cbTurnCardData, m_cbTurnCardCount);
        view.wTurnUser = m_wTurnUser;
    }
    return view;
}
