/*
 * Runs one game table between the room's service frame, which carries data to the users, and the
 * sink, which holds the rules of the game. Users are kept by chair in m_pIUserItem, with a flag
 * byte per chair and a status word for the table. InitTableFrame has to succeed before the table
 * is used, as it supplies the frame and the sink. A ready message leads through StartVerdict to
 * StartGame and on to the sink; ConcludeGame then returns the users to their seats and removes
 * those who dropped or are leaving.
 */
#include "Server/CTableFrame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Clock.h"
#include "Server/IHandRecorder.h"

namespace {

// Room commands the table sends or reads.
constexpr uint16_t kMainUser = 2;
constexpr uint16_t kSubUserStatus = 101;
constexpr uint16_t kSubUserSitTable = 113;
constexpr uint16_t kMainSystem = 10;
constexpr uint16_t kSubSystemMessage = 100;
constexpr uint16_t kMainGame = 100;
constexpr uint16_t kMainFrame = 101;
constexpr uint16_t kSubFrameGameInfo = 1;
constexpr uint16_t kSubFrameUserReady = 2;
constexpr uint16_t kSubFrameLookonControl = 3;
constexpr uint16_t kSubFrameKickUser = 4;
constexpr uint16_t kSubFrameUserChat = 200;
constexpr uint16_t kSubFrameGameStatus = 100;
constexpr uint16_t kSubFrameGameScene = 101;
constexpr uint16_t kSubFrameMessage = 300;
constexpr uint16_t kMainPresent = 102;
constexpr uint16_t kSubGiftNotify = 501;

// The two gift ids SendFlower accepts; it refuses any other.
constexpr uint32_t kGiftFlowerA = 138;
constexpr uint32_t kGiftFlowerB = 169;
constexpr uint16_t kMessageTypeOffline = 1;
constexpr uint16_t kMessageTypeDismiss = 0x1003;
constexpr uint32_t kSocketToOthers = 0xFFFFFFFF;

// Counted without the terminator, so text buffers need one byte more.
constexpr size_t kMaxMessageText = 1023;
constexpr uint16_t kChatHeadSize = 14;
// Leaves 512 bytes for the text, terminator included, after the 14 bytes of the head.
constexpr uint16_t kChatMaxSize = 526;
constexpr size_t kChatSenderOffset = 6;

#pragma pack(push, 1)
// These records are sent as raw bytes, so their layout is the wire format. Packing keeps this one
// at 4 + 2 + 2 + 1 = 9 bytes where normal alignment would pad it to 12; the assertion catches a
// change of size.
struct UserStatusRecord {
    uint32_t dwUserID;
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
};
static_assert(sizeof(UserStatusRecord) == 9);

struct TextRecordHead {
    uint16_t wMessageType;
    uint16_t wLength;  // including the terminator
};
static_assert(sizeof(TextRecordHead) == 4);

// Packed to 1 + 4 + 4 + 2 + 2 = 13 bytes. Without packing the first id would move to offset 4 and
// the record would grow to 16.
struct GiftNotifyRecord {
    uint8_t cbPlace;
    uint32_t dwSendUserID;
    uint32_t dwRecvUserID;
    uint16_t wGiftID;
    uint16_t wCount;
};
static_assert(sizeof(GiftNotifyRecord) == 13);

struct GameStatusRecord {
    uint8_t cbGameStatus;
    uint8_t cbAllowLookon;
};
static_assert(sizeof(GameStatusRecord) == 2);
#pragma pack(pop)

uint32_t NowSeconds() {
    return static_cast<uint32_t>(base::Clock::UnixTime());
}

}  // namespace

// Defaults shared by all tables, filled by the first InitTableFrame and emptied by ResetConfig.
// Each table also keeps its own copies, and the methods below work from those.
tagGameServiceAttrib* CTableFrame::m_pGameServiceAttrib = nullptr;
tagGameServiceOption* CTableFrame::m_pGameServiceOption = nullptr;
IGameServiceFrame* CTableFrame::m_pIGameServiceFrame = nullptr;
uint16_t CTableFrame::m_wChairCount = 0;
uint16_t CTableFrame::m_wMinUserCount = 0;

CTableFrame::CTableFrame() = default;

// The table owns its sink. m_pITableUserAction is a second interface asked from that same sink, so
// it is not released separately.
CTableFrame::~CTableFrame() {
    SafeRelease(m_pITableFrameSink);
}

// The table deletes itself, so it must have been created with new, and no caller may touch it
// afterwards.
void CTableFrame::Release() {
    delete this;
}

// The casts matter because the result travels as void*: with several bases, each interface may lie
// at a different address inside the object. No reference is counted here.
void* CTableFrame::QueryInterface(const _GUID& guid, const uint32_t) {
    if (guid == IID_ITableFrame) return static_cast<ITableFrame*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

// Clears only the shared defaults. Tables already set up keep their own pointers and chair counts.
void CTableFrame::ResetConfig() {
    m_pGameServiceAttrib = nullptr;
    m_pGameServiceOption = nullptr;
    m_pIGameServiceFrame = nullptr;
    m_wChairCount = 0;
    m_wMinUserCount = 0;
}

// Fills the shared defaults if any of them is missing, gives the table its own room, and then
// creates and initialises a new sink. The user and robot counts restart at 0, but the chair array
// is not cleared here.
bool CTableFrame::InitTableFrame(const uint16_t wTableID, const tagTableFrameParameter& Parameter) {
    if (m_pGameServiceAttrib == nullptr || m_pGameServiceOption == nullptr ||
        m_pIGameServiceFrame == nullptr) {
        m_pGameServiceAttrib = Parameter.pGameServiceAttrib;
        m_pGameServiceOption = Parameter.pGameServiceOption;
        m_pIGameServiceFrame = QueryInterfaceAs<IGameServiceFrame>(Parameter.pIUnknownEx);
        if (m_pGameServiceAttrib == nullptr || m_pGameServiceOption == nullptr) return false;
        uint16_t wChairCount = m_pGameServiceAttrib->wChairCount;
        // The shared chair count is kept between 1 and MAX_TABLE_CHAIR, so an attribute of 0 gives
        // a table with one chair.
        if (wChairCount == 0) wChairCount = 1;
        if (wChairCount > MAX_TABLE_CHAIR) wChairCount = MAX_TABLE_CHAIR;
        m_wChairCount = wChairCount;
        m_wMinUserCount = wChairCount;
    }
    // Each table keeps its own room, so several rooms can live in one process and a room
    // that stops (ResetConfig) leaves the tables of the others working.
    m_pTableAttrib = Parameter.pGameServiceAttrib != nullptr ? Parameter.pGameServiceAttrib
                                                             : m_pGameServiceAttrib;
    m_pTableOption = Parameter.pGameServiceOption != nullptr ? Parameter.pGameServiceOption
                                                             : m_pGameServiceOption;
    m_pTableServiceFrame = QueryInterfaceAs<IGameServiceFrame>(Parameter.pIUnknownEx);
    // A parameter without a service frame falls back to the one the first table stored.
    if (m_pTableServiceFrame == nullptr) m_pTableServiceFrame = m_pIGameServiceFrame;
    m_wTableChairCount = m_wChairCount;
    // An attribute of 0 chairs keeps the shared count; a larger one is capped, because the chair
    // number indexes fixed arrays.
    if (m_pTableAttrib != nullptr && m_pTableAttrib->wChairCount != 0) {
        m_wTableChairCount = m_pTableAttrib->wChairCount > MAX_TABLE_CHAIR
                                 ? static_cast<uint16_t>(MAX_TABLE_CHAIR)
                                 : m_pTableAttrib->wChairCount;
    }

    m_wTableID = wTableID;
    m_wUserCount = 0;
    m_wAndroidCount = 0;
    // The option pointer cannot be null here: it comes from the parameter or from the shared
    // default, and a missing default has already returned false above.
    m_lCellScore = m_pTableOption->lCellScore;
    m_lRestrictScore = m_pTableOption->lRestrictScore;
    m_lTableFee = 0;

    if (m_pTableServiceFrame == nullptr || Parameter.pIGameServiceManager == nullptr) return false;
    // When a table is set up again, the old sink goes first. The action pointer belonged to that
    // sink, so it is cleared with it and does not dangle if creating the new one fails.
    SafeRelease(m_pITableFrameSink);
    m_pITableUserAction = nullptr;
    m_pITableFrameSink =
        static_cast<ITableFrameSink*>(Parameter.pIGameServiceManager->CreateTableFrameSink(
            IID_ITableFrameSink, VER_ITableFrameSink));
    if (m_pITableFrameSink == nullptr) return false;
    // The sink gets the table itself as its way back. If it refuses, it stays owned by the table
    // until the next call or the destructor releases it.
    if (!m_pITableFrameSink->InitTableFrameSink(static_cast<IUnknownEx*>(this))) return false;
    // This interface is optional. A sink without it leaves the pointer null, so every use below
    // tests it first.
    m_pITableUserAction = QueryInterfaceAs<ITableUserAction>(m_pITableFrameSink);
    return true;
}

// ---- Queries ----

uint32_t CTableFrame::GetPlayTimeCount() {
    // A start time of 0 means no round is being timed; ConcludeGame sets it back to that.
    if (m_dwGameStartTime == 0) return 0;
    const uint32_t dwNow = NowSeconds();
    // If the clock has been set back, the result is 0 and not a huge unsigned difference.
    return dwNow > m_dwGameStartTime ? dwNow - m_dwGameStartTime : 0;
}

// Never below 1, even with no options or with a cell score of 0 or less, so it can be used as a
// factor or divisor.
int32_t CTableFrame::GetCellScore() const {
    const int32_t lCell = m_pTableOption != nullptr ? m_pTableOption->lCellScore : 1;
    return lCell < 1 ? 1 : lCell;
}

IServerUserItem* CTableFrame::GetServerUserItem(const uint16_t wChairID) {
    return IsValidChair(wChairID) ? m_pIUserItem[wChairID] : nullptr;
}

float CTableFrame::GetUserIncomeMultiple(IServerUserItem* const pIServerUserItem) {
    return pIServerUserItem != nullptr ? 1.0f : 0.0f;
}

// The user's own chair number is believed only if this table holds the same user in that chair.
// Without the second test, somebody seated at another table could pass for the user in the same
// chair here.
uint16_t CTableFrame::ChairOf(IServerUserItem* const pIServerUserItem) const {
    if (pIServerUserItem == nullptr) return INVALID_CHAIR;
    const uint16_t wChairID = pIServerUserItem->GetChairID();
    if (!IsValidChair(wChairID) || m_pIUserItem[wChairID] != pIServerUserItem) return INVALID_CHAIR;
    return wChairID;
}

bool CTableFrame::IsReadyForData(IServerUserItem* const pIServerUserItem) {
    return pIServerUserItem != nullptr && pIServerUserItem->GetUserStatus() != USER_DROPPED;
}

// Counts the empty chairs, then walks to the chosen one. With chairs 0 and 2 empty and a pick of
// 1, chair 0 lowers the pick to 0 and chair 2 is returned. Without bRandom the pick is 0, the
// first empty chair. A full table gives INVALID_CHAIR before the modulo could divide by zero.
uint16_t CTableFrame::GetNullChairID(const bool bRandom) {
    uint16_t wNullCount = 0;
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        if (m_pIUserItem[i] == nullptr) ++wNullCount;
    }
    if (wNullCount == 0) return INVALID_CHAIR;
    uint16_t wPick = bRandom ? static_cast<uint16_t>(lrand48() % wNullCount) : 0;
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        if (m_pIUserItem[i] != nullptr) continue;
        if (wPick == 0) return i;
        --wPick;
    }
    return INVALID_CHAIR;
}

// ---- Status bits and chair flags ----

bool CTableFrame::SetTableStatus(const uint16_t wTableStatus) {
    // The result tells whether the word changed, not whether the call succeeded.
    // PerformStandUpAction relies on this to announce the table only after a real change.
    if (m_wTableStatus == wTableStatus) return false;
    m_wTableStatus = wTableStatus;
    return true;
}

bool CTableFrame::SetTableStatus(const uint16_t wBits, const bool bSet) {
    return SetTableStatus(bSet ? static_cast<uint16_t>(m_wTableStatus | wBits)
                               : static_cast<uint16_t>(m_wTableStatus & ~wBits));
}

// INVALID_CHAIR applies the bits to every occupied chair and returns true whether or not anything
// changed. For a single chair, true means that its flags are different now.
bool CTableFrame::SetTableUserStatus(const uint16_t wChairID, const uint8_t cbBits,
                                     const bool bSet) {
    if (wChairID == INVALID_CHAIR) {
        for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
            if (m_pIUserItem[i] != nullptr) SetTableUserStatus(i, cbBits, bSet);
        }
        return true;
    }
    if (!IsValidChair(wChairID)) return false;
    const uint8_t cbOld = m_cbChairFlags[wChairID];
    m_cbChairFlags[wChairID] =
        bSet ? static_cast<uint8_t>(cbOld | cbBits) : static_cast<uint8_t>(cbOld & ~cbBits);
    return m_cbChairFlags[wChairID] != cbOld;
}

uint8_t CTableFrame::GetTableUserStatus(const uint16_t wChairID) const {
    return IsValidChair(wChairID) ? m_cbChairFlags[wChairID] : 0;
}

// ---- Timers ----

bool CTableFrame::SetGameTimer(const uint32_t dwTimerID, const uint32_t dwElapse,
                               const uint32_t dwRepeat, const uint32_t dwBindParameter) {
    // Timer ids count per table: the table id goes along with each request, so two tables can use
    // the same timer id.
    if (dwTimerID > MAX_TABLE_TIMER_ID || m_pTableServiceFrame == nullptr) return false;
    return m_pTableServiceFrame->SetTableTimer(m_wTableID, dwTimerID, dwElapse, dwRepeat,
                                               dwBindParameter);
}

bool CTableFrame::KillGameTimer(const uint32_t dwTimerID) {
    if (dwTimerID > MAX_TABLE_TIMER_ID || m_pTableServiceFrame == nullptr) return false;
    return m_pTableServiceFrame->KillTableTimer(m_wTableID, dwTimerID);
}

// The way back for the timers set above: the frame's event goes on to the sink, whose answer is
// returned.
bool CTableFrame::OnEventTimer(const uint32_t dwTimerID, const uint32_t dwBindParameter) {
    if (dwTimerID > MAX_TABLE_TIMER_ID || m_pITableFrameSink == nullptr) return false;
    return m_pITableFrameSink->OnTimerMessage(static_cast<uint16_t>(dwTimerID), dwBindParameter);
}

// ---- Sending ----

bool CTableFrame::SendUserData(IServerUserItem* const pIServerUserItem, const uint16_t wSubCmdID) {
    return SendUserData(pIServerUserItem, wSubCmdID, nullptr, 0);
}

// True means the data was handed to the service frame, not that it arrived. The user need not sit
// at this table; only a null or dropped one is refused.
bool CTableFrame::SendUserData(IServerUserItem* const pIServerUserItem, const uint16_t wSubCmdID,
                               const void* const pData, const uint16_t wDataSize) {
    if (!IsReadyForData(pIServerUserItem) || m_pTableServiceFrame == nullptr) return false;
    m_pTableServiceFrame->SendData(pIServerUserItem, kMainGame, wSubCmdID, pData, wDataSize);
    return true;
}

bool CTableFrame::SendTableData(const uint16_t wChairID, const uint16_t wSubCmdID) {
    return SendTableData(wChairID, wSubCmdID, nullptr, 0);
}

// INVALID_CHAIR addresses the whole table and returns true even if every chair was skipped. A
// single chair gives false when it is empty or its user has dropped.
bool CTableFrame::SendTableData(const uint16_t wChairID, const uint16_t wSubCmdID,
                                const void* const pData, const uint16_t wDataSize) {
    if (m_pTableServiceFrame == nullptr) return false;
    if (wChairID == INVALID_CHAIR) {
        for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
            IServerUserItem* const pItem = m_pIUserItem[i];
            if (IsReadyForData(pItem))
                m_pTableServiceFrame->SendData(pItem, kMainGame, wSubCmdID, pData, wDataSize);
        }
        return true;
    }
    if (!IsValidChair(wChairID) || !IsReadyForData(m_pIUserItem[wChairID])) return false;
    m_pTableServiceFrame->SendData(m_pIUserItem[wChairID], kMainGame, wSubCmdID, pData, wDataSize);
    return true;
}

bool CTableFrame::SendTableDataEx(IServerUserItem* const pIExceptUserItem,
                                  const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                                  const void* const pData, const uint16_t wDataSize) {
    if (m_pTableServiceFrame == nullptr) return false;
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        IServerUserItem* const pItem = m_pIUserItem[i];
        if (pItem == nullptr || pItem == pIExceptUserItem) continue;
        // Only game data is held back from dropped users. Other commands are still handed to the
        // frame for them.
        if (wMainCmdID == kMainGame && !IsReadyForData(pItem)) continue;
        m_pTableServiceFrame->SendData(pItem, wMainCmdID, wSubCmdID, pData, wDataSize);
    }
    return true;
}

// Builds one record of head and text, then sends it either to the one user given or, for null, to
// every occupied chair. False means that nothing was sent.
bool CTableFrame::SendTextRecord(IServerUserItem* const pIServerUserItem, const uint16_t wMainCmdID,
                                 const uint16_t wSubCmdID, const char* const pszMessage,
                                 const uint16_t wMessageType) {
    if (pszMessage == nullptr || m_pTableServiceFrame == nullptr) return false;
    uint8_t cbBuffer[sizeof(TextRecordHead) + kMaxMessageText + 1];
    char* const pszText = reinterpret_cast<char*>(cbBuffer + sizeof(TextRecordHead));
    const size_t nLength = CopyTextField(pszText, kMaxMessageText + 1, pszMessage);
    // The length in the head counts the terminator but not the head itself: a text of 5 bytes
    // gives a length of 6 and a record of 10 bytes.
    const TextRecordHead head{wMessageType, static_cast<uint16_t>(nLength + 1)};
    std::memcpy(cbBuffer, &head, sizeof(head));
    const uint16_t wSize = static_cast<uint16_t>(sizeof(TextRecordHead) + nLength + 1);

    if (pIServerUserItem != nullptr) {
        // A single dropped user is refused here, unlike in the loop over the whole table below.
        if (!IsReadyForData(pIServerUserItem)) return false;
        m_pTableServiceFrame->SendData(pIServerUserItem, wMainCmdID, wSubCmdID, cbBuffer, wSize);
        return true;
    }
    // The whole table: every seated user, dropped ones too (the service frame skips
    // users without a connection).
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        if (m_pIUserItem[i] != nullptr)
            m_pTableServiceFrame->SendData(m_pIUserItem[i], wMainCmdID, wSubCmdID, cbBuffer, wSize);
    }
    return true;
}

bool CTableFrame::SendRoomMessage(IServerUserItem* const pIServerUserItem,
                                  const char* const pszMessage, const uint16_t wMessageType) {
    return SendTextRecord(pIServerUserItem, kMainSystem, kSubSystemMessage, pszMessage,
                          wMessageType);
}

bool CTableFrame::SendGameMessage(IServerUserItem* const pIServerUserItem,
                                  const char* const pszMessage, const uint16_t wMessageType) {
    return SendTextRecord(pIServerUserItem, kMainFrame, kSubFrameMessage, pszMessage, wMessageType);
}

// The sink sends its scene through this method. It does not filter out dropped users, and the user
// may be without a chair; the scene flag is set only for somebody seated here.
bool CTableFrame::SendGameScene(IServerUserItem* const pIServerUserItem, const void* const pData,
                                const uint16_t wDataSize) {
    if (pIServerUserItem == nullptr || m_pTableServiceFrame == nullptr) return false;
    m_pTableServiceFrame->SendData(pIServerUserItem, kMainFrame, kSubFrameGameScene, pData,
                                   wDataSize);
    const uint16_t wChairID = ChairOf(pIServerUserItem);
    if (wChairID != INVALID_CHAIR) SetTableUserStatus(wChairID, CHAIR_SCENE_SENT, true);
    return true;
}

bool CTableFrame::SendFlower(const uint16_t wSendChairID, const uint16_t wRecvChairID,
                             const uint32_t dwGiftID, const uint32_t dwCount,
                             const bool bToReceiverOnly) {
    if (!IsValidChair(wSendChairID) || !IsValidChair(wRecvChairID)) return false;
    IServerUserItem* const pSender = m_pIUserItem[wSendChairID];
    IServerUserItem* const pReceiver = m_pIUserItem[wRecvChairID];
    if (pSender == nullptr || pReceiver == nullptr || m_pTableServiceFrame == nullptr) return false;
    if (dwGiftID != kGiftFlowerA && dwGiftID != kGiftFlowerB) return false;
    // The count travels in 16 bits.
    if (dwCount == 0 || dwCount > 0xFFFF) return false;

    const GiftNotifyRecord record{1, pSender->GetUserID(), pReceiver->GetUserID(),
                                  static_cast<uint16_t>(dwGiftID), static_cast<uint16_t>(dwCount)};
    // Sent to the receiver alone, the notice also goes to a robot. Sent to the table, it skips
    // robots but includes the sender.
    if (bToReceiverOnly) {
        m_pTableServiceFrame->SendData(pReceiver, kMainPresent, kSubGiftNotify, &record,
                                       sizeof(record));
        return true;
    }
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        IServerUserItem* const pItem = m_pIUserItem[i];
        if (pItem != nullptr && !pItem->IsAndroidUser())
            m_pTableServiceFrame->SendData(pItem, kMainPresent, kSubGiftNotify, &record,
                                           sizeof(record));
    }
    return true;
}

// Tells the others that the user has no table and no chair any more. The user is left out because
// PerformStandUpAction sends him his own status. The pointer is used without a test, so it must
// not be null.
void CTableFrame::NotifyUserLeft(IServerUserItem* const pIServerUserItem) {
    const UserStatusRecord record{pIServerUserItem->GetUserID(), INVALID_TABLE, INVALID_CHAIR,
                                  USER_FREE};
    SendTableDataEx(pIServerUserItem, kMainUser, kSubUserStatus, &record, sizeof(record));
}

// ---- Seats ----

bool CTableFrame::PerformSitDownAction(const uint16_t wChairID,
                                       IServerUserItem* const pIServerUserItem, const char* const) {
    // All refusals come before the first change, so a failed call leaves both the chair and the
    // user as they were.
    if (pIServerUserItem == nullptr || m_pTableServiceFrame == nullptr) return false;
    // An occupied chair, or a user still seated somewhere, would lose track of somebody.
    if (!IsValidChair(wChairID) || m_pIUserItem[wChairID] != nullptr) return false;
    if (pIServerUserItem->GetTableID() != INVALID_TABLE) return false;

    m_pIUserItem[wChairID] = pIServerUserItem;
    m_cbChairFlags[wChairID] = 0;

    tagServerUserData* const pUserData = pIServerUserItem->GetUserData();
    // A score above the limit is split and the rest set aside: with a limit of 1000, a score of
    // 1500 becomes 1000 with 500 added to the excess. WriteUserScore later joins the two again.
    if (m_lRestrictScore > 0 && pUserData->UserScoreInfo.lScore > m_lRestrictScore) {
        pUserData->lExcessScore += pUserData->UserScoreInfo.lScore - m_lRestrictScore;
        pUserData->UserScoreInfo.lScore = m_lRestrictScore;
    }

    uint8_t cbStatus = USER_SEATED;
    // Where the room allows joining a running game, the newcomer counts as playing at once. The
    // flag marks that he was not there from the start, and ConcludeGame then spares him the forced
    // reseat.
    if (m_pTableAttrib != nullptr &&
        (m_pTableAttrib->cbAttribFlags & ATTRIB_JOIN_RUNNING_GAME) != 0 && IsGameStarted()) {
        m_cbChairFlags[wChairID] |= CHAIR_JOINED_LATE;
        cbStatus = USER_PLAYING;
    }
    // The seat, the status and the counts are all settled before the sink and the clients hear of
    // the user, so they find the new state when they ask for it.
    pIServerUserItem->SetUserStatus(cbStatus, m_wTableID, wChairID);
    ++m_wUserCount;
    if (pIServerUserItem->IsAndroidUser()) ++m_wAndroidCount;

    if (m_pITableUserAction != nullptr)
        m_pITableUserAction->OnActionUserSitDown(wChairID, pIServerUserItem, false);

    m_pTableServiceFrame->SendTableUserItem(pIServerUserItem, kSocketToOthers);
    m_pTableServiceFrame->SendTableStatus(m_wTableID);
    m_pTableServiceFrame->SendUserStatus(pIServerUserItem);
    const uint32_t dwUserID = pIServerUserItem->GetUserID();
    m_pTableServiceFrame->SendUserDataBatch(pIServerUserItem, kMainUser, kSubUserSitTable,
                                            &dwUserID, sizeof(dwUserID));
    return true;
}

// Returns true on every path, also when the user does not sit here, so a repeated call does no
// harm. With bMayStart the departure may set off a new round among the users who remain.
bool CTableFrame::PerformStandUpAction(IServerUserItem* const pIServerUserItem,
                                       const bool bMayStart) {
    const uint16_t wChairID = ChairOf(pIServerUserItem);
    if (wChairID == INVALID_CHAIR || pIServerUserItem->GetTableID() != m_wTableID) return true;

    // A user in a running round is reported to the sink while he still holds the chair, so the
    // sink can settle for him. IsUserPlaying is true only when there is a sink, which is why the
    // pointer is not tested again.
    if (IsUserPlaying(pIServerUserItem)) {
        m_pITableFrameSink->OnEventGameEnd(wChairID, pIServerUserItem, GER_USER_LEFT);
        // The sink may have concluded the round in that call, and ConcludeGame may already have
        // stood this user up. Going on would lower the counts twice.
        if (m_pIUserItem[wChairID] != pIServerUserItem) return true;
    }

    m_pIUserItem[wChairID] = nullptr;
    m_cbChairFlags[wChairID] = 0;
    pIServerUserItem->SetUserStatus(USER_FREE, INVALID_TABLE, INVALID_CHAIR);
    if (m_pTableServiceFrame != nullptr) m_pTableServiceFrame->SendUserStatus(pIServerUserItem);
    NotifyUserLeft(pIServerUserItem);

    if (m_wUserCount > 0) --m_wUserCount;
    if (pIServerUserItem->IsAndroidUser() && m_wAndroidCount > 0) --m_wAndroidCount;
    // The last user leaving clears the whole status word. The clients are told only if it was not
    // already 0.
    if (m_wUserCount == 0 && SetTableStatus(0) && m_pTableServiceFrame != nullptr)
        m_pTableServiceFrame->SendTableStatus(m_wTableID);

    // The chair number has to come from the local copy, because the user item already says
    // INVALID_CHAIR and the chair is empty.
    if (m_pITableUserAction != nullptr)
        m_pITableUserAction->OnActionUserStandUp(wChairID, pIServerUserItem, false);

    // One user who was not ready can hold up all the others, so his leaving may complete the start
    // condition. If no round begins and none is running, the count of games starts again from 0.
    if (bMayStart && StartVerdict()) {
        StartGame(false);
    } else if (!IsGameStarted()) {
        m_cbGameCount = 0;
    }
    return true;
}

bool CTableFrame::SwitchUserChair(IServerUserItem*, uint16_t) {
    return true;
}

// Shared test for dropping and reconnecting: the chair must exist and be occupied.
bool CTableFrame::OnUserReqOffLine(const uint16_t wChairID) {
    return IsValidChair(wChairID) && m_pIUserItem[wChairID] != nullptr;
}

// The user keeps the chair while dropped, so he can come back to it. ConcludeGame frees the chair
// at the end of the round if he is still away.
bool CTableFrame::OnUserOffLine(const uint16_t wChairID) {
    if (!OnUserReqOffLine(wChairID) || m_pTableServiceFrame == nullptr) return false;
    IServerUserItem* const pItem = m_pIUserItem[wChairID];
    pItem->SetUserStatus(USER_DROPPED, m_wTableID, wChairID);
    m_pTableServiceFrame->SendUserStatus(pItem);
    if (m_pITableUserAction != nullptr) m_pITableUserAction->OnActionUserOffLine(wChairID, pItem);

    char szMessage[NAME_LEN + 32];
    // Written with a bounded print, so an overlong account name is cut and the message still ends
    // in a terminator.
    std::snprintf(szMessage, sizeof(szMessage), "[ %s ] 断线了", pItem->GetAccounts());
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        IServerUserItem* const pOther = m_pIUserItem[i];
        if (pOther != nullptr && pOther != pItem)
            SendGameMessage(pOther, szMessage, kMessageTypeOffline);
    }
    return true;
}

bool CTableFrame::OnUserReConnect(const uint16_t wChairID) {
    if (!OnUserReqOffLine(wChairID) || m_pTableServiceFrame == nullptr) return false;
    IServerUserItem* const pItem = m_pIUserItem[wChairID];
    pItem->SetUserStatus(USER_PLAYING, m_wTableID, wChairID);
    m_pTableServiceFrame->SendUserStatus(pItem);
    if (m_pITableUserAction != nullptr) m_pITableUserAction->OnActionUserReConnect(wChairID, pItem);
    return true;
}

// Three things must agree: the table has a running round, the user's own status says playing, and
// the sink counts his chair as part of the round. A seated user whom the sink has left out is
// therefore not playing.
bool CTableFrame::IsUserPlaying(IServerUserItem* const pIServerUserItem) {
    if (pIServerUserItem == nullptr || !IsGameStarted() || !pIServerUserItem->IsPlaying())
        return false;
    const uint16_t wChairID = ChairOf(pIServerUserItem);
    if (wChairID == INVALID_CHAIR || m_pITableFrameSink == nullptr) return false;
    return m_pITableFrameSink->IsUserPlaying(wChairID);
}

// Leaving is refused only to a user the round still needs. A table without a sink, a null user and
// a room that allows leaving at any time all give true.
bool CTableFrame::IsUserLeaveEnabled(IServerUserItem* const pIServerUserItem) {
    if (m_pITableFrameSink == nullptr || pIServerUserItem == nullptr) return true;
    if (m_pTableAttrib != nullptr && (m_pTableAttrib->cbAttribFlags & ATTRIB_LEAVE_ANY_TIME) != 0)
        return true;
    return !IsUserPlaying(pIServerUserItem);
}

// ---- Game start and end ----

bool CTableFrame::StartVerdict() {
    // Answers whether a new round may begin now and changes nothing itself. A running round, an
    // empty table or a missing sink rules it out before the chairs are looked at.
    if (IsGameStarted() || m_wUserCount == 0 || m_pITableFrameSink == nullptr) return false;
    const uint8_t cbStartMode = m_pITableFrameSink->GetGameStartMode();
    // In this mode the ready messages never start a round, even at a full table.
    if (cbStartMode == START_BY_GAME) return false;
    if (cbStartMode == START_WHEN_FULL && m_wUserCount < m_wTableChairCount) return false;

    uint16_t wReadyCount = 0;
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        IServerUserItem* const pItem = m_pIUserItem[i];
        if (pItem == nullptr) continue;
        // A single seated user who is not ready blocks the start in every mode, and a dropped one
        // does too.
        if (pItem->GetUserStatus() != USER_READY) return false;
        ++wReadyCount;
    }
    // A full table with everybody ready may start in any mode that got this far; the cases below
    // deal with tables that still have empty chairs.
    if (wReadyCount == m_wTableChairCount) return true;

    switch (cbStartMode) {
        case START_WHEN_TWO:
            return wReadyCount >= 2 || m_wTableChairCount == 1;
        case START_WHEN_PAIRED: {
            // Chairs half a table apart must both be taken or both be empty. With 4 chairs, 0
            // pairs with 2 and 1 with 3: users in 0 and 2 may start, users in 0 and 1 may not. An
            // odd number cannot form pairs and is refused first.
            if (wReadyCount % 2 != 0) return false;
            const uint16_t wHalf = m_wTableChairCount / 2;
            for (uint16_t i = 0; i < wHalf; ++i) {
                if ((m_pIUserItem[i] == nullptr) != (m_pIUserItem[i + wHalf] == nullptr))
                    return false;
            }
            return true;
        }
        // The remaining modes need every chair ready, and that case has already returned true.
        default:
            return false;
    }
}

bool CTableFrame::StartGame(const bool bContinuing) {
    // A fresh start needs a table at rest and a continuing one needs a running round, so neither
    // can be used in place of the other.
    if (bContinuing != IsGameStarted() || m_pITableFrameSink == nullptr) return false;

    SetTableStatus(TABLE_STATUS_STARTED, true);
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        // From this round on a late joiner is an ordinary player, so at its end he has to reseat
        // like the others.
        if (m_pIUserItem[i] != nullptr)
            m_cbChairFlags[i] &= static_cast<uint8_t>(~CHAIR_JOINED_LATE);
    }
    m_dwGameStartTime = NowSeconds();
    ++m_cbGameCount;
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        if (m_pIUserItem[i] != nullptr) m_pIUserItem[i]->SetLastScore(0);
    }
    // A continuing round stops here: the users are already playing, no fee is taken again, and
    // ContinueGame decides whether the sink is told.
    if (bContinuing) return true;

    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        IServerUserItem* const pItem = m_pIUserItem[i];
        // All users are set to playing before any status is sent, so no client is told of a table
        // where only some have started.
        if (pItem != nullptr) pItem->SetUserStatus(USER_PLAYING, m_wTableID, i);
    }
    if (m_pTableServiceFrame != nullptr) {
        m_pTableServiceFrame->SendTableStatus(m_wTableID);
        for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
            if (m_pIUserItem[i] != nullptr) m_pTableServiceFrame->SendUserStatus(m_pIUserItem[i]);
        }
        // Taken from each seated user once per fresh start, and each new score is sent straight
        // away. InitTableFrame sets the fee to 0, which skips this.
        if (m_lTableFee > 0) {
            for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
                IServerUserItem* const pItem = m_pIUserItem[i];
                if (pItem == nullptr) continue;
                pItem->ModifyUserScore(-static_cast<int64_t>(m_lTableFee));
                m_pTableServiceFrame->SendUserScore(pItem);
            }
        }
    }
    // The sink comes last, when the table, the users and the fees are all settled, because it may
    // begin dealing and sending in this call.
    m_pITableFrameSink->OnEventGameStart();
    return true;
}

// Begins the next round without returning the users to their seats, for use after
// ConcludeGame(true). The sink hears of it only if bStartEvent is set.
bool CTableFrame::ContinueGame(const bool bStartEvent) {
    const bool bStarted = StartGame(true);
    if (bStarted && bStartEvent) m_pITableFrameSink->OnEventGameStart();
    return bStarted;
}

bool CTableFrame::ConcludeGame(const bool bKeepRunning) {
    // The recorder is called first, while the statuses, the flags and the sink still show the
    // finished round.
    if (m_pHandRecorder != nullptr) m_pHandRecorder->OnHandConcluded();
    if (!bKeepRunning) {
        SetTableStatus(TABLE_STATUS_STARTED, false);
        m_cbGameStatus = 0;
    }
    // From here GetPlayTimeCount returns 0, so scores that should carry the round's playing time
    // have to be written before the round is concluded.
    m_dwGameStartTime = 0;

    if (!bKeepRunning) {
        if (m_pITableFrameSink != nullptr) m_pITableFrameSink->RepositTableFrameSink();
        for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
            IServerUserItem* const pItem = m_pIUserItem[i];
            if (pItem == nullptr) continue;
            const uint8_t cbStatus = pItem->GetUserStatus();
            // Everybody who took part goes back to seated and must send ready again. Dropped and
            // leaving users keep their status, because the second loop finds them by it.
            if (cbStatus != USER_SEATED && cbStatus != USER_DROPPED && cbStatus != USER_LEAVING)
                pItem->SetUserStatus(USER_SEATED, m_wTableID, i);
            // Whoever was there from the start is marked, and his next ready message makes
            // OnSubFrameUserReady free the chair. Sitting down or standing up clears the mark.
            if ((m_cbChairFlags[i] & CHAIR_JOINED_LATE) == 0)
                m_cbChairFlags[i] |= CHAIR_MUST_RESEAT;
            tagServerUserData* const pUserData = pItem->GetUserData();
            if (pUserData->lCardsToolState < 0) pUserData->lCardsToolState = 0;
        }
        // A separate pass, since standing a user up may ask StartVerdict about all chairs; by now
        // every status has been brought up to date.
        for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
            IServerUserItem* const pItem = m_pIUserItem[i];
            if (pItem == nullptr) continue;
            const uint8_t cbStatus = pItem->GetUserStatus();
            if (cbStatus != USER_DROPPED && cbStatus != USER_LEAVING) continue;
            PerformStandUpAction(pItem, true);
            // Only an active user item whose index is INVALID_BIND_INDEX is handed back for
            // deletion. The pointer is not used again afterwards.
            if (pItem->IsActive() && pItem->GetUserIndex() == INVALID_BIND_INDEX &&
                m_pTableServiceFrame != nullptr)
                m_pTableServiceFrame->DeleteUserItem(pItem);
        }
    }

    // Sent after the removals, so the clients learn the final state of those who stayed. A round
    // that keeps running gets this update too.
    if (m_pTableServiceFrame != nullptr) {
        for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
            if (m_pIUserItem[i] != nullptr) m_pTableServiceFrame->SendUserStatus(m_pIUserItem[i]);
        }
        m_pTableServiceFrame->SendTableStatus(m_wTableID);
    }
    return true;
}

// Ends the round if there is one, then empties every chair. If the sink refuses to end it, the
// call returns false and nobody is stood up.
bool CTableFrame::DismissGame(const char* const pszReason) {
    if (IsGameStarted()) {
        if (m_pITableFrameSink == nullptr ||
            !m_pITableFrameSink->OnEventGameEnd(INVALID_CHAIR, nullptr, GER_DISMISS))
            return false;
        // The sink may already have concluded the round, in which case this changes nothing. The
        // bit has to be gone before the users stand up below.
        SetTableStatus(TABLE_STATUS_STARTED, false);
    }
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        IServerUserItem* const pItem = m_pIUserItem[i];
        if (pItem == nullptr) continue;
        if (pszReason != nullptr) SendGameMessage(pItem, pszReason, kMessageTypeDismiss);
        // Passes false so that emptying the table cannot start a new round among users who are
        // ready and still waiting for their turn.
        PerformStandUpAction(pItem, false);
    }
    SetTableStatus(0);
    if (m_pTableServiceFrame != nullptr) m_pTableServiceFrame->SendTableStatus(m_wTableID);
    return true;
}

// ---- Scores ----

bool CTableFrame::WriteUserScore(const uint16_t wChairID, const int64_t lScore,
                                 const int64_t lRevenue, const enScoreKind ScoreKind,
                                 const int64_t lAmount, const int32_t lPlayTimeCount) {
    // Finds the user by chair and passes on to the overload below; an empty or invalid chair
    // writes nothing.
    IServerUserItem* const pItem = GetServerUserItem(wChairID);
    if (pItem == nullptr) return false;
    return WriteUserScore(pItem, lScore, lRevenue, ScoreKind, lAmount, lPlayTimeCount);
}

// Writes the score to the user, reports it to the recorder, sends it, and then applies the room's
// score limit again.
bool CTableFrame::WriteUserScore(IServerUserItem* const pIServerUserItem, const int64_t lScore,
                                 const int64_t lRevenue, const enScoreKind ScoreKind,
                                 const int64_t lAmount, const int32_t lPlayTimeCount) {
    if (pIServerUserItem == nullptr) return false;
    uint32_t dwPlayTime = 0;
    // A time of -1 takes the seconds since the round began. A positive value is used as it is,
    // while 0 and other negative values count as no time.
    if (lPlayTimeCount == -1) {
        dwPlayTime = GetPlayTimeCount();
    } else if (lPlayTimeCount > 0) {
        dwPlayTime = static_cast<uint32_t>(lPlayTimeCount);
    }
    const tagScoreInfo ScoreInfo{lScore, lRevenue, ScoreKind};
    pIServerUserItem->WriteScore(ScoreInfo, dwPlayTime, lAmount);
    if (m_pHandRecorder != nullptr)
        m_pHandRecorder->OnScoreWritten(pIServerUserItem->GetChairID(), pIServerUserItem,
                                        ScoreInfo);
    if (m_pTableServiceFrame != nullptr) m_pTableServiceFrame->SendUserScore(pIServerUserItem);

    const int64_t lLimit = m_pTableOption != nullptr ? m_pTableOption->lRestrictScore : 0;
    if (lLimit > 0) {
        tagServerUserData* const pUserData = pIServerUserItem->GetUserData();
        int64_t& lUserScore = pUserData->UserScoreInfo.lScore;
        // The excess is put back before the limit is tested, so a loss can draw on it. With a
        // limit of 1000 and an excess of 500, a score of 300 becomes 800 with no excess left, and
        // a score of 800 makes 1300, split into 1000 and 300.
        lUserScore += pUserData->lExcessScore;
        pUserData->lExcessScore = 0;
        if (lUserScore > lLimit) {
            pUserData->lExcessScore = lUserScore - lLimit;
            lUserScore = lLimit;
        }
    }
    return true;
}

int64_t CTableFrame::CalculateRevenue(const uint16_t wChairID, const int64_t lScore) {
    // Only a win pays revenue: a loss, a score of 0 or an invalid chair gives 0.
    if (!IsValidChair(wChairID) || m_pTableOption == nullptr || lScore <= 0) return 0;
    if ((m_pTableOption->wServiceType & (SERVICE_TYPE_GOLD | SERVICE_TYPE_REVENUE)) == 0) return 0;
    // The rate counts in thousandths. At a rate of 50 a score of 12345 gives 12 * 50 + 345 * 50 /
    // 1000 = 600 + 17 = 617, with the fraction dropped.
    const int64_t lRate = m_pTableOption->wRevenueRate;
    if (lRate == 0) return 0;
    // Split so that a large score cannot overflow the product.
    const int64_t lRevenue = lScore / 1000 * lRate + lScore % 1000 * lRate / 1000;
    // Where a rate applies, a win costs at least 1: at a rate of 50 a score of 10 would otherwise
    // round down to 0.
    return lRevenue < 1 ? 1 : lRevenue;
}

// ---- Network events ----

bool CTableFrame::OnEventSocketGame(const uint16_t wSubCmdID, const void* const pData,
                                    const uint16_t wDataSize,
                                    IServerUserItem* const pIServerUserItem) {
    // Checks only that there is a sink, a user and data to match the size. The command and the
    // content are for the sink to judge.
    if (m_pITableFrameSink == nullptr || pIServerUserItem == nullptr) return false;
    if (pData == nullptr && wDataSize != 0) return false;
    return m_pITableFrameSink->OnGameMessage(wSubCmdID, pData, wDataSize, pIServerUserItem);
}

bool CTableFrame::OnEventSocketFrame(const uint16_t wSubCmdID, const void* const pData,
                                     const uint16_t wDataSize,
                                     IServerUserItem* const pIServerUserItem) {
    if (m_pITableFrameSink == nullptr || pIServerUserItem == nullptr) return false;
    if (pData == nullptr && wDataSize != 0) return false;
    // The sink sees each frame command first and can take it over by returning true. Only what it
    // declines reaches the table's own handling below.
    if (m_pITableFrameSink->OnFrameMessage(wSubCmdID, pData, wDataSize, pIServerUserItem))
        return true;
    switch (wSubCmdID) {
        case kSubFrameGameInfo:
            return OnSubFrameGameInfo(pData, wDataSize, pIServerUserItem);
        case kSubFrameUserReady:
            return OnSubFrameUserReady(pData, wDataSize, pIServerUserItem);
        // Accepted without any effect; true keeps the caller from taking them for unknown
        // commands.
        case kSubFrameLookonControl:
        case kSubFrameKickUser:
            return true;
        case kSubFrameUserChat:
            return OnSubFrameUserChat(pData, wDataSize, pIServerUserItem);
        default:
            return false;
    }
}

bool CTableFrame::OnSubFrameGameInfo(const void* const, const uint16_t wDataSize,
                                     IServerUserItem* const pIServerUserItem) {
    // The content is not read; the request just has to carry some data.
    if (wDataSize == 0) return false;
    const uint16_t wChairID = ChairOf(pIServerUserItem);
    if (wChairID == INVALID_CHAIR || m_pTableServiceFrame == nullptr) return false;
    // The game status goes out ahead of the scene that the sink sends for that same status.
    const GameStatusRecord record{m_cbGameStatus, 1};
    m_pTableServiceFrame->SendData(pIServerUserItem, kMainFrame, kSubFrameGameStatus, &record,
                                   sizeof(record));
    // The sink pointer is not tested here because OnEventSocketFrame, the caller, has already done
    // so.
    return m_pITableFrameSink->SendGameScene(wChairID, pIServerUserItem, m_cbGameStatus, true);
}

bool CTableFrame::OnSubFrameUserReady(const void* const pData, const uint16_t wDataSize,
                                      IServerUserItem* const pIServerUserItem) {
    if (pIServerUserItem->IsLookonMode()) return false;
    // A repeated ready message, or one from a user already playing, is accepted and changes
    // nothing.
    if (pIServerUserItem->GetUserStatus() != USER_SEATED) return true;
    const uint16_t wChairID = ChairOf(pIServerUserItem);
    if (wChairID == INVALID_CHAIR) return false;

    pIServerUserItem->SetUserStatus(USER_READY, m_wTableID, wChairID);
    if (m_pITableUserAction != nullptr)
        m_pITableUserAction->OnActionUserReady(wChairID, pIServerUserItem, pData, wDataSize);

    // A user marked at the end of the last round loses the chair instead of becoming ready and has
    // to sit down again. The sink has already heard of the ready message at this point.
    if ((m_cbChairFlags[wChairID] & CHAIR_MUST_RESEAT) != 0) {
        PerformStandUpAction(pIServerUserItem, false);
        return true;
    }
    // A start sends every user the playing status, so the ready status is sent only when no round
    // begins.
    if (StartVerdict()) {
        StartGame(false);
    } else if (m_pTableServiceFrame != nullptr) {
        m_pTableServiceFrame->SendUserStatus(pIServerUserItem);
    }
    return true;
}

bool CTableFrame::OnSubFrameUserChat(const void* const pData, const uint16_t wDataSize,
                                     IServerUserItem* const pIServerUserItem) {
    // Head: u16 text length with its terminator, u32 colour, u32 sender, u32 target.
    if (wDataSize < kChatHeadSize || wDataSize > kChatMaxSize || m_pTableServiceFrame == nullptr)
        return false;
    const uint8_t* const pBytes = static_cast<const uint8_t*>(pData);
    // Copied byte by byte because the network buffer need not be aligned for a 16-bit read.
    uint16_t wTextLength = 0;
    std::memcpy(&wTextLength, pBytes, sizeof(wTextLength));
    // The stated length must match the record exactly: the text "hi" has length 3 with its
    // terminator, so the whole record must be 17 bytes.
    if (wTextLength == 0 || wDataSize != kChatHeadSize + wTextLength) return false;
    // Makes sure the text ends inside the record, so a client reading it as a string does not run
    // past the end.
    if (pBytes[wDataSize - 1] != '\0') return false;

    // Relay with the real sender: the record's sender field is the client's word only.
    uint8_t cbRecord[kChatMaxSize];
    std::memcpy(cbRecord, pBytes, wDataSize);
    const uint32_t dwSenderID = pIServerUserItem->GetUserID();
    // Overwrites bytes 6 to 9, right after the 2-byte length and the 4-byte colour.
    std::memcpy(cbRecord + kChatSenderOffset, &dwSenderID, sizeof(dwSenderID));
    // The sender gets the message back as well, while dropped users and empty chairs are skipped.
    for (uint16_t i = 0; i < m_wTableChairCount; ++i) {
        if (IsReadyForData(m_pIUserItem[i]))
            m_pTableServiceFrame->SendData(m_pIUserItem[i], kMainFrame, kSubFrameUserChat, cbRecord,
                                           wDataSize);
    }
    return true;
}
